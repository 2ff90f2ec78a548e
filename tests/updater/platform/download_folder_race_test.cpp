// Races around setting aside a download folder that is not the updater's
// own, made deterministic: this test program's own mkdirat lets another
// process act just before the updater under test makes its new folder.
// Two updaters that start together both set the folder aside: only one of
// them may then hold the installation's lock. A local user who takes the
// new folder's name first must not keep the folder from being set aside.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/update_lock.h"

#ifndef _WIN32
namespace {

// Runs once, at the first folder the updater makes whose name starts so,
// with that name.
const char* pendingPrefix = nullptr;
std::function<void(const char* name)> pendingStep;

}  // namespace

// Takes the place of the C library's mkdirat for this test program only.
extern "C" int mkdirat(int folder, const char* path, mode_t mode) {
  using Real = int (*)(int, const char*, mode_t);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mkdirat"));
  if (pendingPrefix != nullptr &&
      std::strncmp(path, pendingPrefix, std::strlen(pendingPrefix)) == 0) {
    pendingPrefix = nullptr;
    pendingStep(path);
  }
  return real(folder, path, mode);
}
#endif

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// A "download" folder in `installation` that is not the updater's own:
// others may write it.
fs::path MakeForeignDownload(const fs::path& installation) {
  const fs::path download = installation / "download";
  fs::create_directories(download);
  ::chmod(download.c_str(), 0777);
  return download;
}
#endif

TEST(DownloadFolderRace, OnlyOneOfTwoUpdatersSettingAsideTheSameFolderHoldsTheLock) {
#ifdef _WIN32
  GTEST_SKIP() << "the folder is set aside by renameat2, Linux's";
#else
  za::test::TempDir scratch;
  const fs::path installation = scratch.Path() / "tervane";
  const fs::path download = MakeForeignDownload(installation);

  // The other updater: its own folder in place of the foreign one, and its
  // lock held in it.
  std::unique_ptr<DownloadFolder> other;
  std::unique_ptr<UpdateLock> otherLock;
  pendingPrefix = ".download.nuova-";
  pendingStep = [&](const char*) {
    bool setAside = false;
    fs::rename(download, installation / "altrove");
    auto prepared = DownloadFolder::prepare(installation.string() + "/", setAside);
    ASSERT_TRUE(prepared) << prepared.reason();
    other = std::move(prepared).value();
    auto locked = UpdateLock::take(other->path());
    ASSERT_TRUE(locked) << locked.reason();
    otherLock = std::move(locked).value();
  };
  bool setAside = false;
  const auto prepared = DownloadFolder::prepare(installation.string() + "/", setAside);
  pendingPrefix = nullptr;
  ASSERT_TRUE(otherLock) << "the other updater never ran";
  ASSERT_TRUE(prepared) << prepared.reason();
  const auto& opened = prepared.value();

  const auto locked = UpdateLock::take(opened->path());
  ASSERT_FALSE(locked) << "both updaters hold the lock";
  EXPECT_EQ(locked.kind(), ProblemKind::Busy) << locked.reason();
  EXPECT_FALSE(fs::exists(fs::symlink_status(download / "scartata-1")));
  // The other updater's folder is still the installation's.
  struct stat named, its;
  ASSERT_EQ(::stat(download.c_str(), &named), 0);
  ASSERT_EQ(::stat(other->path().c_str(), &its), 0);
  EXPECT_EQ(named.st_ino, its.st_ino);
#endif
}

// The folder that takes the place of a foreign "download" is made at a name
// nobody can foresee, and never at a name that is taken: neither a name
// made in advance nor one taken just before the updater makes its own
// keeps the foreign folder from being set aside.
TEST(DownloadFolderRace, ANameTakenBeforehandDoesNotBlockTheSetAside) {
#ifdef _WIN32
  GTEST_SKIP() << "the folder is set aside by renameat2, Linux's";
#else
  za::test::TempDir scratch;
  const fs::path installation = scratch.Path() / "tervane";
  const fs::path download = MakeForeignDownload(installation);
  // The name a fixed scheme would choose, and the one the updater chooses,
  // each taken by a folder that cannot be removed as empty.
  const fs::path foreseen = installation / (".download.nuova-" + std::to_string(::getpid()));
  fs::create_directories(foreseen / "esca");
  fs::path taken;
  pendingPrefix = ".download.nuova-";
  pendingStep = [&](const char* name) {
    taken = installation / name;
    fs::create_directories(taken / "esca");
  };
  bool setAside = false;
  const auto prepared = DownloadFolder::prepare(installation.string() + "/", setAside);
  pendingPrefix = nullptr;
  ASSERT_TRUE(prepared) << prepared.reason();
  ASSERT_NE(prepared.value(), nullptr);
  EXPECT_TRUE(setAside);
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(download / "scartata-1")));
  EXPECT_FALSE(fs::exists(download / "esca")) << "a folder made by another became the download";
  ASSERT_FALSE(taken.empty()) << "the updater made no folder of the temporary names";
  for (const fs::path& decoy : {foreseen, taken}) {
    SCOPED_TRACE(decoy.string());
    EXPECT_TRUE(fs::is_directory(decoy / "esca"));
  }
#endif
}

}  // namespace
}  // namespace tervane::test
