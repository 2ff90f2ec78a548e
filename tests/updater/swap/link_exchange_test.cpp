// The race of a folder and a link exchanged in a loop (renameat2 with
// RENAME_EXCHANGE) while the recovery follows a journal, made
// deterministic: this test program's own openat exchanges them just before,
// or just after, the updater opens the folder on the way to a backup it
// removes. Either way nothing outside the installation is touched.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#endif

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/updater/e2e/installation_folder.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_layout.h"

#ifndef _WIN32
namespace {

// The exchange to make at the first open of a folder named `name`.
struct Exchange {
  const char* name = nullptr;
  std::string first, second;
  bool before = true;
  bool done = false;
};
Exchange* pending = nullptr;

void exchange() {
  pending->done = true;
  ::renameat2(AT_FDCWD, pending->first.c_str(), AT_FDCWD, pending->second.c_str(), RENAME_EXCHANGE);
}

}  // namespace

// Takes the place of the C library's openat for this test program only.
extern "C" int openat(int folder, const char* path, int flags, ...) {
  using Real = int (*)(int, const char*, int, ...);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "openat"));
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const bool ours = pending != nullptr && !pending->done && std::strcmp(path, pending->name) == 0;
  if (ours && pending->before) exchange();
  const int fd = real(folder, path, flags, mode);
  if (ours && !pending->before) exchange();
  return fd;
}
#endif

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

TEST(LinkExchange, ABackupIsNeverRemovedThroughALinkExchangedForItsFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "renameat2 is Linux's";
#else
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "exchanged before the open" : "exchanged after the open");
    za::test::TempDir scratch;
    const fs::path installation = scratch.Path() / "tervane";
    const fs::path outside = scratch.Path() / "fuori";
    writeFile(outside / ".keep.dat.tervane-old", "fuori");
    writeFile(installation / "sub" / ".keep.dat.tervane-old", "copia");
    fs::create_directory_symlink(outside, installation / "collegamento");
    writeFile(installation / kSwapJournalFile,
              "TervaneUpdater swap 1\nrelease 9.9\nstaging download/staging\n"
              "file sub/keep.dat sub/.keep.dat.tervane-old\nend\ncommit\n");
    ::chmod((installation / "download").c_str(), 0700);

    Exchange race;
    race.name = "sub";
    race.first = (installation / "sub").string();
    race.second = (installation / "collegamento").string();
    race.before = before;
    pending = &race;
    const Result<Recovery> recovery = finishInterruptedSwap(installation.string() + "/");
    pending = nullptr;
    ASSERT_TRUE(race.done) << "the recovery never opened the folder";
    ASSERT_TRUE(recovery) << recovery.reason();
    EXPECT_EQ(recovery->outcome, Recovery::Outcome::Completed);
    EXPECT_EQ(ReadFileText(outside / ".keep.dat.tervane-old"), "fuori");
  }
#endif
}

}  // namespace
}  // namespace tervane::test
