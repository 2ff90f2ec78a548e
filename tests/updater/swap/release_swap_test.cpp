// The installation's swap by renames, on real folders: the installed files
// are only ever renamed aside, never written over, and whatever stops the
// swap puts the old release back.
#include "updater/swap/release_swap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/updater/swap/staged_release.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// Keeps the steps it is told of.
struct StepsSeen : SwapSteps {
  void afterStep(int step) override { steps.push_back(step); }
  std::vector<int> steps;
};

class ReleaseSwapTest : public StagedRelease {
 protected:
  SwapPlan plan() {
    Result<SwapPlan> planned = planSwap(installation_, download_, "2.0");
    EXPECT_TRUE(planned) << planned.reason();
    return planned ? std::move(planned).value() : SwapPlan{};
  }
};

TEST_F(ReleaseSwapTest, TheOldFileIsRenamedAsideAndTheNewOneIn) {
  const SwapPlan planned = plan();
  StepsSeen seen;
  const Status swapped = swapRelease(installation_, download_, planned, &seen);
  ASSERT_TRUE(swapped) << swapped.reason();
  EXPECT_EQ(text("tervane.exe"), "new release");
  EXPECT_EQ(text(".tervane.exe.tervane-old"), "old release");
  EXPECT_EQ(text("nuova/b.txt"), "new b");
  EXPECT_EQ(text("dati.txt"), "kept");
  const std::string journal = text(kSwapJournalFile);
  EXPECT_EQ(journal.substr(journal.size() - 7), kJournalCommitLine);

  removeSwapLeftovers(installation_, download_, planned, &seen);
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
  EXPECT_FALSE(fs::exists(folder_ / kSwapJournalFile));
  EXPECT_FALSE(swapPending(download_));
  // The journal, one folder, one backup, two files, the last line, the
  // backups removed: each step told once, in order.
  EXPECT_EQ(swapStepCount(planned), 6);
  EXPECT_EQ(seen.steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// A file that appears after the plan, where the release puts a new one, is
// never written over: the swap stops and every step is undone.
TEST_F(ReleaseSwapTest, AFileThatAppearedSinceThePlanIsKeptAndTheSwapUndone) {
  const SwapPlan planned = plan();
  put(folder_ / "nuova" / "b.txt", "written by Tervane meanwhile");
  SwapRollback rollback;
  const Status swapped = swapRelease(installation_, download_, planned, nullptr, &rollback);
  ASSERT_FALSE(swapped);
  EXPECT_EQ(swapped.kind(), ProblemKind::RolledBack) << swapped.reason();
  // It stopped at the folder that the new file made: nothing was moved.
  EXPECT_TRUE(rollback.putBack.empty());
  EXPECT_TRUE(rollback.notPutBack.empty());
  EXPECT_EQ(text("nuova/b.txt"), "written by Tervane meanwhile");
  EXPECT_EQ(text("tervane.exe"), "old release");
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
  EXPECT_FALSE(swapPending(download_));
}

// A rollback that cannot put a file back names it, and leaves the journal
// for the next start, which puts it back and names it too.
TEST_F(ReleaseSwapTest, AFileTheRollbackCannotPutBackIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "makes the installation folder immutable with chattr";
#else
  const auto immutable = [this](bool on) {
    const std::string command =
        std::string("chattr ") + (on ? "+i" : "-i") + " '" + folder_.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  };
  // Once the installed file is renamed to its backup, the installation
  // folder takes no new name: neither the new file nor the old one back.
  struct FreezeAtBackup : SwapSteps {
    explicit FreezeAtBackup(std::function<bool(bool)> freeze) : freeze(std::move(freeze)) {}
    void afterStep(int step) override {
      if (step == 3) frozen = freeze(true);
    }
    std::function<bool(bool)> freeze;
    bool frozen = false;
  } freeze(immutable);
  const SwapPlan planned = plan();
  SwapRollback rollback;
  const Status swapped = swapRelease(installation_, download_, planned, &freeze, &rollback);
  if (freeze.frozen) immutable(false);
  if (!freeze.frozen) GTEST_SKIP() << "folders cannot be made immutable here (needs root on ext4)";
  ASSERT_FALSE(swapped);
  EXPECT_EQ(swapped.kind(), ProblemKind::Broken) << swapped.reason();
  EXPECT_NE(swapped.reason().find(".tervane.exe.tervane-old"), std::string::npos)
      << swapped.reason();
  EXPECT_TRUE(rollback.putBack.empty());
  EXPECT_EQ(rollback.notPutBack, std::vector<std::string>{"tervane.exe"});
  EXPECT_TRUE(swapPending(download_));

  const Result<Recovery> recovery = finishInterruptedSwap(installation_);
  ASSERT_TRUE(recovery) << recovery.reason();
  EXPECT_EQ(recovery->outcome, Recovery::Outcome::RolledBack);
  EXPECT_EQ(recovery->rollback.putBack, std::vector<std::string>{"tervane.exe"});
  EXPECT_EQ(text("tervane.exe"), "old release");
#endif
}

// A swap stopped after any of its steps, as a kill would stop it, is
// finished by the next start: every file is then the old release's, or
// every file the new release's, and nothing of the swap is left. A rollback
// names the files it put back: those the swap had reached, last first.
TEST_F(ReleaseSwapTest, AfterAStopAtAnyStepTheRecoveryLeavesAllOldOrAllNew) {
  struct Stopped {};
  struct StopAt : SwapSteps {
    explicit StopAt(int step) : at(step) {}
    void afterStep(int step) override {
      if (step == at) throw Stopped{};
    }
    int at;
  };
  const int steps = swapStepCount(plan()) + 1;
  // The journal, the folder, the backup, the replacement, the new file.
  ASSERT_EQ(plan().files.front().path, "tervane.exe");
  const std::vector<std::vector<std::string>> putBackAfterStep = {
      {}, {}, {}, {"tervane.exe"}, {"tervane.exe"}, {"nuova/b.txt", "tervane.exe"}};
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE("stopped after step " + std::to_string(step));
    stage();
    const SwapPlan planned = plan();
    StopAt stop(step);
    EXPECT_THROW(
        {
          ASSERT_TRUE(swapRelease(installation_, download_, planned, &stop));
          removeSwapLeftovers(installation_, download_, planned, &stop);
        },
        Stopped);
    EXPECT_TRUE(swapPending(download_));

    const Result<Recovery> recovery = finishInterruptedSwap(installation_);
    ASSERT_TRUE(recovery) << recovery.reason();
    const bool committed = step >= swapStepCount(planned);
    EXPECT_EQ(recovery->outcome,
              committed ? Recovery::Outcome::Completed : Recovery::Outcome::RolledBack);
    EXPECT_EQ(recovery->release, "2.0");
    if (!committed) EXPECT_EQ(recovery->rollback.putBack, putBackAfterStep.at(step));
    EXPECT_TRUE(recovery->rollback.notPutBack.empty());
    EXPECT_EQ(text("tervane.exe"), committed ? "new release" : "old release");
    EXPECT_EQ(fs::exists(folder_ / "nuova"), committed);
    if (committed) EXPECT_EQ(text("nuova/b.txt"), "new b");
    EXPECT_EQ(text("dati.txt"), "kept");
    EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
    EXPECT_FALSE(fs::exists(folder_ / kStagingFolder));
    EXPECT_FALSE(swapPending(download_));
  }
}

}  // namespace
}  // namespace tervane::test
