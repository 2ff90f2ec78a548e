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

std::unique_ptr<UpdateLock> take(const TempDir& folder, UpdateLock::Outcome& outcome,
                                 std::string& failure) {
  return UpdateLock::take(Utf8Path(folder.Path()), outcome, failure);
}

// One holder at a time, whoever asks (another open of the file, in this
// process too); the lock is free again once its holder goes.
TEST(UpdateLock, OneHolderAtATime) {
  TempDir folder;
  UpdateLock::Outcome outcome;
  std::string failure;
  auto first = take(folder, outcome, failure);
  ASSERT_TRUE(first) << failure;
  EXPECT_EQ(outcome, UpdateLock::Outcome::Held);
  EXPECT_TRUE(fs::is_regular_file(folder / kUpdateLockFile));

  EXPECT_FALSE(take(folder, outcome, failure));
  EXPECT_EQ(outcome, UpdateLock::Outcome::Busy);

  first.reset();
  EXPECT_TRUE(take(folder, outcome, failure)) << failure;
  EXPECT_EQ(outcome, UpdateLock::Outcome::Held);
}

TEST(UpdateLock, AMissingFolderFails) {
  TempDir folder;
  UpdateLock::Outcome outcome;
  std::string failure;
  EXPECT_FALSE(UpdateLock::take(Utf8Path(folder / "missing"), outcome, failure));
  EXPECT_EQ(outcome, UpdateLock::Outcome::Failed);
  EXPECT_NE(failure.find(kUpdateLockFile), std::string::npos) << failure;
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
    UpdateLock::Outcome outcome;
    std::string failure;
    EXPECT_FALSE(take(folder, outcome, failure));
    EXPECT_EQ(outcome, UpdateLock::Outcome::Failed);
    EXPECT_FALSE(failure.empty());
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
    UpdateLock::Outcome outcome;
    std::string failure;
    const auto lock = take(folder, outcome, failure);
    const char held = lock ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');

  UpdateLock::Outcome outcome;
  std::string failure;
  EXPECT_FALSE(take(folder, outcome, failure));
  EXPECT_EQ(outcome, UpdateLock::Outcome::Busy);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(take(folder, outcome, failure)) << failure;
  EXPECT_EQ(outcome, UpdateLock::Outcome::Held);
}
#endif

}  // namespace
}  // namespace tervane
