// The swap's journal: what it records survives the round trip, and a
// journal that would reach outside the installation is never followed.
#include "updater/swap/swap_journal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/updater/e2e/installation_folder.h"
#include "updater/platform/update_lock.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

TEST(SwapJournal, KeepsEveryNameAndTheCommit) {
  SwapPlan plan;
  plan.release = "2.0 beta";
  plan.staging = "download/staging";
  plan.folders = {"nuova cartella", "nuova cartella/100%"};
  plan.files = {{"nuova cartella/100%/a b.txt", ""},
                {"-inizia col trattino", ".-inizia col trattino.tervane-old"},
                {"più%20spazi  è", ".più%20spazi  è.tervane-old-1"}};
  SwapPlan read;
  bool committed = true;
  ASSERT_TRUE(parseJournal(journalText(plan), read, committed));
  EXPECT_FALSE(committed);
  EXPECT_EQ(read.release, plan.release);
  EXPECT_EQ(read.staging, plan.staging);
  EXPECT_EQ(read.folders, plan.folders);
  EXPECT_EQ(read.files, plan.files);
  ASSERT_TRUE(parseJournal(journalText(plan) + kJournalCommitLine, read, committed));
  EXPECT_TRUE(committed);
}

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

// A journal left in the download folder by someone else cannot move or
// remove anything outside the installation, nor the installation itself:
// it is reported, kept and not followed.
TEST(SwapJournal, AHostileJournalIsNotFollowed) {
  const char* const hostile[] = {
      "staging download/staging\nfile ../fuori/a.txt .x.tervane-old\nend\n",
      "staging ..%00x\nend\n",
      "staging .\nend\n",
      "staging download\nend\n",
      "staging download/staging\nfile a.txt fuori/a.txt\nend\n",
      "staging download/staging\nfile collegamento/a.txt -\nend\n",
  };
  for (const char* tail : hostile) {
    za::test::TempDir scratch;
    const fs::path installation = scratch.Path() / "tervane";
    writeFile(scratch.Path() / "fuori" / "a.txt", "fuori");
    writeFile(installation / "a.txt", "installato");
    writeFile(installation / "fuori" / "a.txt", "installato");
    std::error_code noLink;
    fs::create_directory_symlink("../fuori", installation / "collegamento", noLink);
#ifdef _WIN32
    // mingw's C++ runtime makes no symbolic links: the case of a link on
    // the way is left out there.
    if (noLink && std::string(tail).find("collegamento") != std::string::npos) continue;
    noLink.clear();
#endif
    ASSERT_FALSE(noLink) << noLink.message();
    writeFile(installation / kSwapJournalFile,
              std::string("TervaneUpdater swap 1\nrelease 1.0\n") + tail);
    // The lock file, as any run of the updater leaves it.
    writeFile(installation / "download" / kUpdateLockFile, "");
    const FolderState before = stateOf(scratch.Path());
    const Result<Recovery> recovery = finishInterruptedSwap(installation.string() + "/");
    EXPECT_FALSE(recovery) << tail;
    EXPECT_EQ(stateOf(scratch.Path()), before) << tail;
  }
}

}  // namespace
}  // namespace tervane::test
