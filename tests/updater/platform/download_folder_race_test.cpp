// Two updaters that start together on an installation whose download
// folder is not the updater's own both set it aside. The race is made
// deterministic: this test program's own mkdirat lets the other updater
// finish first, just before the updater under test makes its new folder.
// Only one of them may then hold the installation's lock.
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

// Runs once, at the first folder the updater makes whose name starts so.
const char* pendingPrefix = nullptr;
std::function<void()> pendingStep;

}  // namespace

// Takes the place of the C library's mkdirat for this test program only.
extern "C" int mkdirat(int folder, const char* path, mode_t mode) {
  using Real = int (*)(int, const char*, mode_t);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mkdirat"));
  if (pendingPrefix != nullptr &&
      std::strncmp(path, pendingPrefix, std::strlen(pendingPrefix)) == 0) {
    pendingPrefix = nullptr;
    pendingStep();
  }
  return real(folder, path, mode);
}
#endif

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

TEST(DownloadFolderRace, OnlyOneOfTwoUpdatersSettingAsideTheSameFolderHoldsTheLock) {
#ifdef _WIN32
  GTEST_SKIP() << "the folder is set aside by renameat2, Linux's";
#else
  za::test::TempDir scratch;
  const fs::path installation = scratch.Path() / "tervane";
  const fs::path download = installation / "download";
  fs::create_directories(download);
  ::chmod(download.c_str(), 0777);  // writable by others: not the updater's own

  // The other updater: its own folder in place of the foreign one, and its
  // lock held in it.
  std::unique_ptr<DownloadFolder> other;
  std::unique_ptr<UpdateLock> otherLock;
  pendingPrefix = ".download.nuova-";
  pendingStep = [&] {
    std::string problem;
    bool setAside = false;
    fs::rename(download, installation / "altrove");
    other = DownloadFolder::prepare(installation.string() + "/", problem, setAside);
    ASSERT_TRUE(other) << problem;
    UpdateLock::Outcome locked;
    otherLock = UpdateLock::take(other->path(), locked, problem);
    ASSERT_TRUE(otherLock) << problem;
  };
  std::string problem;
  bool setAside = false;
  const auto opened = DownloadFolder::prepare(installation.string() + "/", problem, setAside);
  pendingPrefix = nullptr;
  ASSERT_TRUE(otherLock) << "the other updater never ran";
  ASSERT_TRUE(opened) << problem;

  UpdateLock::Outcome locked;
  EXPECT_FALSE(UpdateLock::take(opened->path(), locked, problem));
  EXPECT_EQ(locked, UpdateLock::Outcome::Busy);
  EXPECT_FALSE(fs::exists(fs::symlink_status(download / "scartata-1")));
  // The other updater's folder is still the installation's.
  struct stat named, its;
  ASSERT_EQ(::stat(download.c_str(), &named), 0);
  ASSERT_EQ(::stat(other->path().c_str(), &its), 0);
  EXPECT_EQ(named.st_ino, its.st_ino);
#endif
}

}  // namespace
}  // namespace tervane::test
