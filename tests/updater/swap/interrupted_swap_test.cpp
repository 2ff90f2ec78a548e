// The recovery of a swap that an earlier run left in the middle, by its
// journal, and only when no other updater is at work on the installation.
#include "updater/swap/interrupted_swap.h"

#include <gtest/gtest.h>

#include "tests/updater/swap/staged_release.h"
#include "updater/platform/update_lock.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_journal.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

class InterruptedSwapTest : public StagedRelease {
 protected:
  // Swaps the staged release in whole, then writes back the journal as it
  // was before its last line: a swap interrupted after every rename.
  void swapAllButTheLastLine() {
    const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0");
    ASSERT_TRUE(plan) << plan.reason();
    ASSERT_TRUE(swapRelease(installation_, download_, plan.value()));
    put(folder_ / kSwapJournalFile, journalText(plan.value()));
  }
};

// A swap interrupted after every rename: with the journal's last line it is
// completed, without it the backups go back over the new files.
TEST_F(InterruptedSwapTest, AnInterruptedSwapIsCompletedOrUndoneByItsJournal) {
  for (const bool committed : {true, false}) {
    SCOPED_TRACE(committed ? "committed" : "not committed");
    stage();
    const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0");
    ASSERT_TRUE(plan) << plan.reason();
    ASSERT_TRUE(swapRelease(installation_, download_, plan.value()));
    if (!committed) put(folder_ / kSwapJournalFile, journalText(plan.value()));

    const Result<Recovery> recovery = finishInterruptedSwap(installation_);
    ASSERT_TRUE(recovery) << recovery.reason();
    EXPECT_EQ(recovery->outcome,
              committed ? Recovery::Outcome::Completed : Recovery::Outcome::RolledBack);
    EXPECT_EQ(recovery->release, "2.0");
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
TEST_F(InterruptedSwapTest, TheWorkOfAnUpdaterHoldingTheLockIsLeftAlone) {
  for (const bool swapping : {true, false}) {
    SCOPED_TRACE(swapping ? "swapping" : "staging");
    stage();
    if (swapping) swapAllButTheLastLine();
    auto taken = UpdateLock::take(download_);
    ASSERT_TRUE(taken && taken.value());
    std::unique_ptr<UpdateLock> lock = std::move(taken).value();
    Result<Recovery> recovery = finishInterruptedSwap(installation_);
    ASSERT_TRUE(recovery) << recovery.reason();
    EXPECT_EQ(recovery->outcome, Recovery::Outcome::NothingToDo);
    EXPECT_EQ(text("tervane.exe"), swapping ? "new release" : "old release");
    EXPECT_EQ(swapPending(download_), swapping);
    EXPECT_EQ(fs::exists(folder_ / kStagingFolder / "tervane.exe"), !swapping);

    lock.reset();
    recovery = finishInterruptedSwap(installation_);
    ASSERT_TRUE(recovery) << recovery.reason();
    EXPECT_EQ(recovery->outcome,
              swapping ? Recovery::Outcome::RolledBack : Recovery::Outcome::NothingToDo);
    EXPECT_EQ(text("tervane.exe"), "old release");
    EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
    EXPECT_FALSE(swapPending(download_));
  }
}

// A lock that cannot be taken for any reason but another updater is a
// failure of the recovery, with the reason, when a swap waits to be finished;
// the installation stays as the interrupted swap left it.
TEST_F(InterruptedSwapTest, ASwapLeftBehindALockThatCannotBeTakenIsSaid) {
  stage();
  swapAllButTheLastLine();
  fs::create_directory(folder_ / kDownloadFolder / kUpdateLockFile);
  const Result<Recovery> recovery = finishInterruptedSwap(installation_);
  ASSERT_FALSE(recovery);
  EXPECT_EQ(recovery.kind(), ProblemKind::Failed);
  EXPECT_FALSE(recovery.reason().empty());
  EXPECT_EQ(text("tervane.exe"), "new release");
  EXPECT_TRUE(swapPending(download_));
}

}  // namespace
}  // namespace tervane::test
