// The swap's journal: what it records survives the round trip, and a
// journal that would reach outside the installation is never followed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/updater/e2e/installation_folder.h"
#include "updater/core/release_swap.h"
#include "updater/core/swap_plan.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// journalText writes the plan and parseJournal reads it back into a fresh plan. These names carry
// spaces, a '%', a leading '-', a newline, a tab and a non-ASCII letter, and each must come back
// unchanged.
TEST(SwapJournal, KeepsEveryNameAndTheCommit) {
  SwapPlan plan;
  plan.release = "2.0 beta";
  plan.staging = "download/staging";
  plan.folders = {"nuova cartella", "nuova cartella/100%"};
  // The second name of a pair may be empty, as in the first entry, and that too must survive the
  // round trip.
  plan.files = {{"nuova cartella/100%/a b.txt", ""},
                {"-inizia col trattino", ".-inizia col trattino.tervane-old"},
                {"riga\nnuova\tè", ".riga\nnuova\tè.tervane-old-1"}};
  SwapPlan read;
  // Starts true so the check below shows that parseJournal clears it for a text with no commit
  // line.
  bool committed = true;
  ASSERT_TRUE(parseJournal(journalText(plan), read, committed));
  EXPECT_FALSE(committed);
  EXPECT_EQ(read.release, plan.release);
  EXPECT_EQ(read.staging, plan.staging);
  EXPECT_EQ(read.folders, plan.folders);
  EXPECT_EQ(read.files, plan.files);
  // The commit line appended after the end line is what makes parseJournal report committed.
  ASSERT_TRUE(parseJournal(journalText(plan) + kJournalCommitLine, read, committed));
  EXPECT_TRUE(committed);
}

// Each tail follows a valid header and must make parseJournal fail. The tails cover a name leaving
// the installation through ".." or an absolute path, in either name of a pair or in a folder. They
// also cover a missing end line, a repeated commit line with an extra word, a malformed '%'
// sequence, an extra field and an unknown keyword.
TEST(SwapJournal, RefusesWhatIsNotAWholeJournalOfTheInstallation) {
  const std::string head = "TervaneUpdater swap 1\nrelease 1.0\nstaging download/staging\n";
  const char* const refused[] = {
      "file ../fuori.txt -\nend\n",
      "file /etc/passwd -\nend\n",
      "file a.txt ../../a.txt\nend\n",
      "folder a/../../b\nend\n",
      "file a.txt -\n",
      "file a.txt -\nend\ncommit\ncommit extra\n",
      "file a%2 -\nend\n",
      "file a.txt - extra\nend\n",
      "mystery a.txt\nend\n",
  };
  for (const char* tail : refused) {
    SwapPlan plan;
    bool committed = false;
    EXPECT_FALSE(parseJournal(head + tail, plan, committed)) << tail;
  }
}

// A journal left in the download folder by someone else cannot move files
// outside the installation: it is reported, kept and not followed.
TEST(SwapJournal, AHostileJournalIsNotFollowed) {
  za::test::TempDir scratch;
  const fs::path installation = scratch.Path() / "tervane";
  writeFile(scratch.Path() / "fuori.txt", "fuori");
  // The second name in the journal exists, so the move the journal asks for could be carried out
  // if it were followed.
  writeFile(installation / ".x.tervane-old", "attacco");
  writeFile(installation / kSwapJournalFile,
            "TervaneUpdater swap 1\nrelease 1.0\nstaging download/staging\n"
            "file ../fuori.txt .x.tervane-old\nend\n");
  // Recovery must report Failed and leave both files and the journal itself in place.
  const Recovery recovery = finishInterruptedSwap(installation.string() + "/");
  EXPECT_EQ(recovery.outcome, RecoveryOutcome::Failed);
  EXPECT_EQ(ReadFileText(scratch.Path() / "fuori.txt"), "fuori");
  EXPECT_EQ(ReadFileText(installation / ".x.tervane-old"), "attacco");
  EXPECT_TRUE(fs::exists(installation / kSwapJournalFile));
}

}  // namespace
}  // namespace tervane::test
