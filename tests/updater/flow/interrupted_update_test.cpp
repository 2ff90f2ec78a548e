// A swap that an earlier run left in the middle, found at the next start on
// the servers in memory: completed or rolled back before anything else, the
// user told; a journal the updater cannot follow stops every new update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/updater/flow/fake_servers_fixture.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_plan.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

enum class Left { Committed, Uncommitted, ForeignJournal };

struct InterruptedCase {
  const char* name;
  Left left;
  const char* told;              // the start-up's message
  const char* tervane;           // tervane.exe after the start
  UpdateOutcome afterTheUpdate;  // of the update offered after the start
  std::string putBack = {};      // the log's line on the files put back, if any
};

void PrintTo(const InterruptedCase& c, std::ostream* out) { *out << c.name; }

class InterruptedSwap : public FakeServersFixture,
                        public ::testing::WithParamInterface<InterruptedCase> {
 protected:
  // Release 2.0 swapped in by a run that ended before it cleaned up: with
  // the journal's last line gone when it did not commit.
  void leaveSwap(Left left) {
    const std::string installation = utf8Of(appFolder) + kPathSeparator;
    const std::string download = installation + kDownloadFolder;
    if (left == Left::ForeignJournal) {
      writeFile(appFolder / kSwapJournalFile, "non un giornale\n");
      return;
    }
    writeFile(appFolder / kStagingFolder / "tervane.exe", "tervane 2.0\n");
    const Result<SwapPlan> plan = planSwap(installation, download, "2.0");
    ASSERT_TRUE(plan) << plan.reason();
    const Status swapped = swapRelease(installation, download, plan.value());
    ASSERT_TRUE(swapped) << swapped.reason();
    if (left == Left::Uncommitted)
      writeFile(appFolder / kSwapJournalFile, journalText(plan.value()));
  }
};

const InterruptedCase kInterruptedCases[] = {
    {"Committed", Left::Committed, texts::kRecoveredCompleted, "tervane 2.0\n",
     UpdateOutcome::Updated},
    {"Uncommitted", Left::Uncommitted, texts::kRecoveredRolledBack, "tervane 1.0.0.0\n",
     UpdateOutcome::Updated,
     texts::kLogPutBack + std::string("1") + texts::kLogPutBackFiles + "tervane.exe"},
    {"ForeignJournal", Left::ForeignJournal, texts::kRecoveryFailed, "tervane 1.0.0.0\n",
     UpdateOutcome::NotInstalled},
};

TEST_P(InterruptedSwap, IsFinishedBeforeTheCheck) {
  const InterruptedCase& c = GetParam();
  leaveSwap(c.left);
  if (HasFatalFailure()) return;
  publish("aggiorna.zip", releaseArchive());

  updater().FormCreate();
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].rfind(c.told, 0), 0u) << window.messages[0];
  EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), c.tervane);
  EXPECT_EQ(database.logRows.size(), 0u);  // before the check's record
  EXPECT_TRUE(system.ended.empty());
  std::vector<std::string> putBack;
  for (const std::string& line : logLines())
    if (line.rfind(texts::kLogPutBack, 0) == 0) putBack.push_back(line);
  EXPECT_EQ(putBack,
            c.putBack.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.putBack});

  updater().FormActivate();
  updater().Timer2Timer();
  ASSERT_EQ(updater().outcome(), UpdateOutcome::Offered);
  updater().scaricaClick();
  EXPECT_EQ(updater().outcome(), c.afterTheUpdate) << updater().failureReason();
  if (c.afterTheUpdate == UpdateOutcome::Updated) {
    EXPECT_EQ(ReadFileText(appFolder / "tervane.exe"), "tervane 1.0.1\n");
  } else {
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_NE(window.messages[1].find(texts::kSwapPending), std::string::npos)
        << window.messages[1];
    EXPECT_TRUE(fs::exists(appFolder / kSwapJournalFile));
    EXPECT_TRUE(transfer.requests.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedSwap, ::testing::ValuesIn(kInterruptedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane::test
