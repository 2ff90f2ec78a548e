#include "updater/platform/update_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "updater/common/texts.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tervane {
namespace {

namespace fs = std::filesystem;
using za::test::TempDir;
using za::test::Utf8Path;

using Taken = Result<std::unique_ptr<UpdateLock>>;

Taken take(const TempDir& folder) { return UpdateLock::take(Utf8Path(folder.Path())); }

bool held(const Taken& taken) { return taken && taken.value(); }
bool busy(const Taken& taken) { return !taken && taken.kind() == ProblemKind::Busy; }
std::string why(const Taken& taken) { return taken ? std::string() : taken.reason(); }

// One holder at a time, whoever asks (another open of the file, in this
// process too); the lock is free again once its holder goes.
TEST(UpdateLock, OneHolderAtATime) {
  TempDir folder;
  Taken first = take(folder);
  ASSERT_TRUE(held(first)) << why(first);
  EXPECT_TRUE(fs::is_regular_file(folder / kUpdateLockFile));

  EXPECT_TRUE(busy(take(folder)));

  first.value().reset();
  const Taken again = take(folder);
  EXPECT_TRUE(held(again)) << why(again);
}

TEST(UpdateLock, AMissingFolderFails) {
  TempDir folder;
  const Taken missing = UpdateLock::take(Utf8Path(folder / "missing"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.reason().find(kUpdateLockFile), std::string::npos) << missing.reason();
}

#ifndef _WIN32
// A lock file that is not a regular file of its own is never opened
// through, never waited on and left as it is.
TEST(UpdateLock, OnlyARegularFileIsALock) {
  TempDir folder;
  const fs::path lock = folder / kUpdateLockFile;
  const fs::path elsewhere = folder / "elsewhere";
  const struct {
    const char* name;
    void (*make)(const fs::path& lock, const fs::path& elsewhere);
  } cases[] = {
      {"fifo",
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lock);
    c.make(lock, elsewhere);
    const Taken taken = take(folder);
    ASSERT_FALSE(taken);
    EXPECT_FALSE(taken.reason().empty());
    EXPECT_FALSE(fs::exists(elsewhere)) << "made through the link";
  }
}

// The lock dies with its holder: a run that was killed never blocks the
// next one.
TEST(UpdateLock, AKilledHolderNeverBlocks) {
  TempDir folder;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const Taken lock = take(folder);
    const char taken = held(lock) ? 'y' : 'n';
    (void)!::write(ready[1], &taken, 1);
    for (;;) ::pause();
  }
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(taken, 'y');

  EXPECT_TRUE(busy(take(folder)));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  const Taken after = take(folder);
  EXPECT_TRUE(held(after)) << why(after);
}
#endif

}  // namespace
}  // namespace tervane
