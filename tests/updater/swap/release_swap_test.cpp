// The installation's swap by renames, on real folders: the installed files
// are only ever renamed aside, never written over, and whatever stops the
// swap puts the old release back.
#include "updater/swap/release_swap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/temp_dir.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/platform/update_lock.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::ReadFileText;

void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An installed release (tervane.exe and a file the new release leaves
// alone) and a staged one (a new tervane.exe and a file in a new folder),
// in a folder whose name is not ASCII.
class ReleaseSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    put(folder_ / "tervane.exe", "old release");
    put(folder_ / "dati.txt", "kept");
    put(folder_ / kStagingFolder / "tervane.exe", "new release");
    put(folder_ / kStagingFolder / "nuova" / "b.txt", "new b");
    plan_.release = "2.0";
    plan_.staging = kStagingFolder;
  }

  std::string text(const std::string& name) const { return ReadFileText(folder_ / name); }

  za::test::TempDir scratch_;
  const fs::path folder_ = scratch_.Path() / pathFromUtf8("installazione \xC3\xA8");
  const std::string installation_ = utf8Of(folder_) + kPathSeparator;
  const std::string download_ = installation_ + kDownloadFolder;
  SwapPlan plan_;
};

TEST_F(ReleaseSwapTest, TheOldFileIsRenamedAsideAndTheNewOneIn) {
  ASSERT_EQ(planSwap(installation_, download_, plan_), "");
  EXPECT_EQ(plan_.folders, std::vector<std::string>{"nuova"});
  ASSERT_EQ(plan_.files.size(), 2u);
  const SwapPlan::File* exe = &plan_.files[0];
  if (exe->path != "tervane.exe") exe = &plan_.files[1];
  EXPECT_EQ(exe->backup, ".tervane.exe.tervane-old");

  const SwapResult result = swapRelease(installation_, download_, plan_);
  ASSERT_EQ(result.outcome, SwapOutcome::Completed) << result.detail;
  EXPECT_EQ(text("tervane.exe"), "new release");
  EXPECT_EQ(text(".tervane.exe.tervane-old"), "old release");
  EXPECT_EQ(text("nuova/b.txt"), "new b");
  EXPECT_EQ(text("dati.txt"), "kept");
  const std::string journal = text(kSwapJournalFile);
  EXPECT_EQ(journal.substr(journal.size() - 7), kJournalCommitLine);

  removeSwapLeftovers(installation_, download_, plan_);
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
  EXPECT_FALSE(fs::exists(folder_ / kSwapJournalFile));
  EXPECT_FALSE(swapPending(download_));
}

// A file that appears after the plan, where the release puts a new one, is
// never written over: the swap stops and every step is undone.
TEST_F(ReleaseSwapTest, AFileThatAppearedSinceThePlanIsKeptAndTheSwapUndone) {
  ASSERT_EQ(planSwap(installation_, download_, plan_), "");
  put(folder_ / "nuova" / "b.txt", "written by Tervane meanwhile");
  const SwapResult result = swapRelease(installation_, download_, plan_);
  EXPECT_EQ(result.outcome, SwapOutcome::RolledBack) << result.detail;
  EXPECT_EQ(text("nuova/b.txt"), "written by Tervane meanwhile");
  EXPECT_EQ(text("tervane.exe"), "old release");
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
  EXPECT_FALSE(swapPending(download_));
}

// A swap interrupted after every rename: with the journal's last line it is
// completed, without it the backups go back over the new files.
TEST_F(ReleaseSwapTest, AnInterruptedSwapIsCompletedOrUndoneByItsJournal) {
  for (const bool committed : {true, false}) {
    fs::remove_all(folder_);
    SetUp();
    ASSERT_EQ(planSwap(installation_, download_, plan_), "");
    ASSERT_EQ(swapRelease(installation_, download_, plan_).outcome, SwapOutcome::Completed);
    if (!committed) put(folder_ / kSwapJournalFile, journalText(plan_));

    const Recovery recovery = finishInterruptedSwap(installation_);
    EXPECT_EQ(recovery.outcome,
              committed ? RecoveryOutcome::Completed : RecoveryOutcome::RolledBack)
        << recovery.detail;
    EXPECT_EQ(recovery.release, "2.0");
    EXPECT_EQ(text("tervane.exe"), committed ? "new release" : "old release");
    EXPECT_EQ(fs::exists(folder_ / "nuova" / "b.txt"), committed);
    EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
    EXPECT_FALSE(swapPending(download_));
    EXPECT_EQ(text("dati.txt"), "kept");
  }
}

// The journal and the staging folder of an updater that holds the
// installation's lock are its work in progress, not what a killed run
// left: the recovery leaves them alone until the lock is free.
TEST_F(ReleaseSwapTest, TheWorkOfAnUpdaterHoldingTheLockIsLeftAlone) {
  for (const bool swapping : {true, false}) {
    SCOPED_TRACE(swapping ? "swapping" : "staging");
    fs::remove_all(folder_);
    SetUp();
    if (swapping) {
      ASSERT_EQ(planSwap(installation_, download_, plan_), "");
      ASSERT_EQ(swapRelease(installation_, download_, plan_).outcome, SwapOutcome::Completed);
      put(folder_ / kSwapJournalFile, journalText(plan_));
    }
    auto taken = UpdateLock::take(download_);
    ASSERT_TRUE(taken && taken.value());
    std::unique_ptr<UpdateLock> lock = std::move(taken).value();
    EXPECT_EQ(finishInterruptedSwap(installation_).outcome, RecoveryOutcome::NothingToDo);
    EXPECT_EQ(text("tervane.exe"), swapping ? "new release" : "old release");
    EXPECT_EQ(swapPending(download_), swapping);
    EXPECT_EQ(fs::exists(folder_ / kStagingFolder / "tervane.exe"), !swapping);

    lock.reset();
    EXPECT_EQ(finishInterruptedSwap(installation_).outcome,
              swapping ? RecoveryOutcome::RolledBack : RecoveryOutcome::NothingToDo);
    EXPECT_EQ(text("tervane.exe"), "old release");
    EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
    EXPECT_FALSE(swapPending(download_));
  }
}

// The swap takes only the very files the reader wrote: a staged file
// replaced since, or one added, refuses the plan.
TEST_F(ReleaseSwapTest, AStagedTreeThatChangedIsRefused) {
  for (const char* change : {"replaced", "added", "none"}) {
    SCOPED_TRACE(change);
    fs::remove_all(folder_);
    SetUp();
    std::map<std::string, FileIdentity> written;
    for (const char* name : {"tervane.exe", "nuova/b.txt"})
      ASSERT_TRUE(fileIdentityOf(utf8Of(folder_ / kStagingFolder / name), written[name]));
    if (std::string(change) == "replaced") {
      put(folder_ / kStagingFolder / "altro", "another user's release");
      fs::rename(folder_ / kStagingFolder / "altro", folder_ / kStagingFolder / "tervane.exe");
    } else if (std::string(change) == "added") {
      put(folder_ / kStagingFolder / "nuova" / "c.txt", "added");
    }
    const std::string problem = planSwap(installation_, download_, plan_, &written);
    if (std::string(change) == "none")
      EXPECT_EQ(problem, "");
    else
      EXPECT_EQ(problem.rfind(texts::kStagedChanged, 0), 0u) << problem;
  }
}

// Backups of earlier swaps that could not be removed (on Windows: the
// running program) keep their names; the next swap takes a free one.
TEST_F(ReleaseSwapTest, ALeftoverBackupIsNeverWrittenOver) {
  put(folder_ / ".tervane.exe.tervane-old", "older release, still running");
  ASSERT_EQ(planSwap(installation_, download_, plan_), "");
  ASSERT_EQ(swapRelease(installation_, download_, plan_).outcome, SwapOutcome::Completed);
  EXPECT_EQ(text(".tervane.exe.tervane-old"), "older release, still running");
  EXPECT_EQ(text(".tervane.exe.tervane-old-1"), "old release");
  EXPECT_EQ(text("tervane.exe"), "new release");
}

}  // namespace
}  // namespace tervane::test
