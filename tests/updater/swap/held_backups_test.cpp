// Backups a swap could not remove (on Windows, of a program still running)
// are removed by a later run once they can go, and nothing else is.
#include <gtest/gtest.h>

#include "tests/updater/swap/staged_release.h"
#include "updater/platform/durable_files.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

class HeldBackupsTest : public StagedRelease {};

// A folder where the backup is cannot be removed as a file: it stands for a
// backup the system will not let go yet.
TEST_F(HeldBackupsTest, ABackupThatCannotGoIsRemovedByALaterRunOnceFree) {
  const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0");
  ASSERT_TRUE(plan) << plan.reason();
  ASSERT_TRUE(swapRelease(installation_, download_, plan.value()));
  fs::remove(folder_ / ".tervane.exe.tervane-old");
  put(folder_ / ".tervane.exe.tervane-old" / "held", "");
  removeSwapLeftovers(installation_, download_, plan.value());
  EXPECT_FALSE(swapPending(download_));
  EXPECT_TRUE(fs::exists(folder_ / kDownloadFolder / kHeldBackupsName));

  // Still held at the next start: still listed, nothing else touched.
  ASSERT_TRUE(finishInterruptedSwap(installation_));
  EXPECT_TRUE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_TRUE(fs::exists(folder_ / kDownloadFolder / kHeldBackupsName));

  // Free at the one after: removed, and the list with it.
  fs::remove_all(folder_ / ".tervane.exe.tervane-old");
  put(folder_ / ".tervane.exe.tervane-old", "old release");
  ASSERT_TRUE(finishInterruptedSwap(installation_));
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kDownloadFolder / kHeldBackupsName));
  EXPECT_EQ(text("tervane.exe"), "new release");
  EXPECT_EQ(text("dati.txt"), "kept");
}

// The list names files by path and backup; only a backup of the shape the
// swap gives is ever removed.
TEST_F(HeldBackupsTest, OnlyFilesOfABackupsShapeAreRemoved) {
  put(folder_ / ".tervane.exe.tervane-old", "old release");
  fs::create_directories(folder_ / kDownloadFolder);
  SwapPlan listed{"2.0",
                  kStagingFolder,
                  {},
                  {{"tervane.exe", "dati.txt"}, {"tervane.exe", ".tervane.exe.tervane-old"}}};
  ASSERT_TRUE(writeFileDurably(utf8Of(folder_ / kDownloadFolder / kHeldBackupsName),
                               journalText(listed) + kJournalCommitLine));
  ASSERT_TRUE(finishInterruptedSwap(installation_));
  EXPECT_EQ(text("dati.txt"), "kept");
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kDownloadFolder / kHeldBackupsName));
}

// A list cut short is not followed: set aside, nothing removed.
TEST_F(HeldBackupsTest, AListCutShortIsSetAsideUnfollowed) {
  put(folder_ / ".tervane.exe.tervane-old", "old release");
  SwapPlan listed{"2.0", kStagingFolder, {}, {{"tervane.exe", ".tervane.exe.tervane-old"}}};
  put(folder_ / kDownloadFolder / kHeldBackupsName, journalText(listed));
  ASSERT_TRUE(finishInterruptedSwap(installation_));
  EXPECT_EQ(text(".tervane.exe.tervane-old"), "old release");
  EXPECT_FALSE(fs::exists(folder_ / kDownloadFolder / kHeldBackupsName));
}

}  // namespace
}  // namespace tervane::test
