// The update check against a real server: its three outcomes, the stamp and
// the log row.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/updater/e2e/installation_folder.h"
#include "tests/updater/updater_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/installed_release.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

using CheckOutcome = UpdaterFixture;

TEST_F(CheckOutcome, UpToDateStartsTervaneAndCloses) {
  database->addRelease("1.0.0.0");
  start();
  updater().Timer2Timer();

  EXPECT_EQ(window.text(Element::lbnewrel), "1.0.0.0");
  EXPECT_EQ(window.messages, std::vector<std::string>{texts::kUpToDate});
  EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(stampedRows(), 1);
}

TEST_F(CheckOutcome, NewerReleaseSwapsTheButtons) {
  database->addRelease("1.0.0.1");
  start();
  updater().Timer2Timer();

  EXPECT_EQ(window.text(Element::lbnewrel), "1.0.0.1");
  EXPECT_FALSE(window.visible(Element::cerca));
  EXPECT_TRUE(window.visible(Element::scarica));
  EXPECT_TRUE(window.enabled(Element::scarica));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(system.started.empty());
  EXPECT_FALSE(window.closed);
  // The row is stamped even though the window stays open with the offer.
  EXPECT_EQ(stampedRows(), 1);
}

// A `versione` that is not printable ASCII is not a release this updater
// can offer, download or record: the run says so, escaped, and ends as when
// nothing is newer; the check's log line holds no control character.
TEST_F(CheckOutcome, AReleaseNameThatIsNotPrintableIsRefused) {
  // Each versione with the form it takes in the message and the log: control bytes become escapes
  // such as \x1b, while the two bytes of ÿ pass through unchanged inside quotes.
  const struct {
    const char* versione;
    const char* shown;
  } cases[] = {
      {"\xc3\xbf", "'\xc3\xbf'"},  // "ÿ": printable, but not ASCII
      {"1.0\x1b[31m", "'1.0\\x1b[31m'"},
      {"1.0.1\n2", "'1.0.1\\x0a2'"},
      {"2.0\x7f", "'2.0\\x7f'"},
  };
  const std::string record = (appFolder / kInstalledReleaseFile).string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Each case starts from a single release row, a cleared window record and a fresh updater, so
    // nothing from the previous case carries over.
    database->execute("DELETE FROM ultimaversione");
    database->addRelease(c.versione);
    window.messages.clear();
    window.closed = false;
    system.started.clear();
    resetUpdater();
    start();
    updater().Timer2Timer();

    EXPECT_EQ(updater().outcome(), UpdateOutcome::UnusableRelease);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0], texts::kUnusableRelease + std::string(c.shown));
    EXPECT_EQ(window.text(Element::lbnewrel), texts::kNoReleaseYet);
    EXPECT_FALSE(window.visible(Element::scarica));
    EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
    EXPECT_TRUE(window.closed);
    // A refused release writes no installed-release file.
    EXPECT_FALSE(std::filesystem::exists(record));
    const std::string log = ReadFileText(appFolder / "download" / kRunLogFile);
    // Bytes from 0x20 up, or negative as a signed char (0x80 and above), pass; any other control
    // character but newline fails.
    for (const char c : log) EXPECT_TRUE(c == '\n' || c >= 0x20 || c < 0) << log;
    EXPECT_NE(log.find(c.shown), std::string::npos) << log;
  }
}

TEST_F(CheckOutcome, NoRowClosesWithoutStartingOrStamping) {
  // The only row belongs to the client 'altro', not 'zel', so the check finds no row.
  database->execute(
      "INSERT INTO ultimaversione (procedura, versione, cliente, programma) "
      "VALUES ('zel', '9', 'altro', 'tervane')");
  start();
  updater().Timer2Timer();

  EXPECT_EQ(window.messages, std::vector<std::string>{texts::kNoReleaseRow});
  EXPECT_EQ(window.text(Element::lbnewrel), texts::kNoReleaseYet);
  EXPECT_TRUE(system.started.empty());
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(stampedRows(), 0);
}

TEST_F(CheckOutcome, StampHoldsTheMomentUserAndComputer) {
  database->addRelease("1.0.0.0");
  start();
  updater().Timer2Timer();

  // The third column is 1 when controllato lies within the last day, which checks the stamp's
  // moment without comparing exact seconds.
  const auto row =
      database->rows("SELECT utente, pc, controllato > NOW() - INTERVAL 1 DAY FROM ultimaversione");
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0][0], system.localUserName());
  EXPECT_EQ(row[0][1], system.computerName());
  EXPECT_EQ(row[0][2], "1");
}

TEST_F(CheckOutcome, StampKeepsTheDeclaredTwentyCharacters) {
  // The name runs to 30 characters, one of them non-ASCII; the column keeps the first 20, counting
  // è as one character, not as its two bytes.
  system.userName = "utènte-con-un-nome-molto-lungo";
  database->addRelease("1.0.0.0");
  start();
  updater().cercaClick();
  EXPECT_EQ(database->value("SELECT utente FROM ultimaversione"), "utènte-con-un-nome-m");
}

// Of two rows, the one with the lowest id is the one shown and the only one stamped.
TEST_F(CheckOutcome, OnlyTheFirstOfTwoRowsIsStampedAndCompared) {
  database->addRelease("2.0");
  database->addRelease("1.0.0.0");
  start();
  updater().Timer2Timer();

  const auto first = database->value("SELECT versione FROM ultimaversione ORDER BY id LIMIT 1");
  EXPECT_EQ(window.text(Element::lbnewrel), first);
  EXPECT_EQ(stampedRows(), 1);
  EXPECT_EQ(database->value("SELECT versione FROM ultimaversione WHERE controllato IS NOT NULL"),
            first);
}

// Only the automatic check writes to newversiontest; the later cercaClick adds no log row and no
// second stamp.
TEST_F(CheckOutcome, OneLogRowPerRunAndNoneForCerca) {
  database->addRelease("3");
  start();
  updater().Timer2Timer();
  ASSERT_TRUE(window.visible(Element::scarica));
  updater().cercaClick();

  const auto log = database->rows("SELECT cliente, utente, pc, controllato FROM newversiontest");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], "zel tervaneupdater1");
  EXPECT_EQ(log[0][1], system.localUserName());
  EXPECT_EQ(log[0][2], system.computerName());
  EXPECT_EQ(log[0][3].size(), 19u);  // yyyy-mm-dd hh:mm:ss
  EXPECT_EQ(stampedRows(), 1);
}

TEST_F(CheckOutcome, TheTimerStopsItselfBeforeTheCheck) {
  database->addRelease("1.0.0.0");
  start();
  // Timer2 runs from start() until its own handler stops it.
  EXPECT_TRUE(window.running.count(Timer::Timer2));
  updater().Timer2Timer();
  EXPECT_FALSE(window.running.count(Timer::Timer2));
}

TEST_F(CheckOutcome, ASecondCheckCannotStartWhileOneRuns) {
  database->addRelease("1.0.0.0");
  start();
  int nested = 0;
  // onPump re-enters cercaClick while the first check still runs; the nested click must do
  // nothing, so one message and one start result although nested is above 0.
  window.onPump = [&] {
    if (!updater().checkRunning()) return;
    ++nested;
    updater().cercaClick();  // the click waiting at the pump
  };
  updater().cercaClick();

  EXPECT_GT(nested, 0);
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(system.started.size(), 1u);
  EXPECT_FALSE(updater().checkRunning());
}

}  // namespace
}  // namespace tervane::test
