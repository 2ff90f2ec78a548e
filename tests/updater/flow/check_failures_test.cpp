// The update check when the server or the table is not what it expects: the
// error leaves the handler and the window keeps its state.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/updater/tcp_relay.h"
#include "tests/updater/updater_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using CheckFailure = UpdaterFixture;

// A privileged port that no test machine serves: connections are refused.
constexpr unsigned kClosedPort = 1;

// Checks the state a window keeps until a check succeeds: the search button shown, the download
// button hidden, the new-release label at its placeholder text, no message box and the window
// still open.
void expectWindowUnchanged(const SimulatedWindow& window) {
  EXPECT_TRUE(window.visible(Element::cerca));
  EXPECT_FALSE(window.visible(Element::scarica));
  EXPECT_EQ(window.text(Element::lbnewrel), texts::kNoReleaseYet);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_FALSE(window.closed);
}

TEST_F(CheckFailure, ServerUnreachableAtStartAndAtTheCheck) {
  settings.database.port = kClosedPort;
  // The refused port makes window creation throw, so the failure is reported at start and logged
  // once.
  EXPECT_THROW(updater().FormCreate(), std::exception);

  updater().FormActivate();
  // The automatic check's failure is the one at start: logged, not shown twice.
  EXPECT_NO_THROW(updater().Timer2Timer());
  // A click on the search button rethrows the failure even though the timer's check kept it quiet.
  EXPECT_THROW(updater().cercaClick(), std::exception);
  expectWindowUnchanged(window);
  // Timer2 is not running after its failed check, so the timer does not retry the check by itself.
  EXPECT_FALSE(window.running.count(Timer::Timer2));
}

// The window is complete although the connection failed while it was made:
// once the server answers, "Cerca aggiornamenti" finds the release row.
TEST_F(CheckFailure, ServerDownAtStartThenBackCercaFindsTheRelease) {
  database->addRelease("1.0.1");
  // Connections go through the relay, which the updater meets as a server that is down until
  // Open() is called below.
  TcpRelay relay(settings.database.host, settings.database.port);
  settings.database.host = "127.0.0.1";
  settings.database.port = relay.Port();
  EXPECT_THROW(updater().FormCreate(), std::exception);
  // Although the connection failed, FormCreate has still filled in the client code and the program
  // path and made the download folder, which the later check needs.
  EXPECT_EQ(updater().state().codcliente, "zel");
  EXPECT_EQ(updater().state().fileprogramma, (appFolder / "tervane.exe").string());
  EXPECT_TRUE(fs::is_directory(appFolder / "download"));
  updater().FormActivate();
  EXPECT_EQ(window.text(Element::lbrel), "1.0.0.0");
  // The same failure of the check's record was reported with the connection's.
  EXPECT_NO_THROW(updater().Timer2Timer());
  // Both failures are in the run's log: the connection and the check's record.
  const std::string log = za::test::ReadFileText(appFolder / "download" / kRunLogFile);
  // Searching again from first + 1 must find a second failure line, so the connection and the
  // record are logged as two failures, not one.
  const std::string failed = std::string(" ") + texts::kLogFailed;
  const size_t first = log.find(failed);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(failed, first + 1), std::string::npos) << log;

  relay.Open();
  // The same updater object connects anew once the relay passes connections: no message, release
  // 1.0.1 offered and the download button shown.
  updater().cercaClick();
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.text(Element::lbnewrel), "1.0.1");
  EXPECT_TRUE(window.visible(Element::scarica));
}

TEST_F(CheckFailure, ErrorsNeverShowThePassword) {
  // A password the server rejects makes FormCreate fail, and the error text must not contain it.
  settings.database.password = "not-the-password-zq";
  try {
    updater().FormCreate();
    FAIL() << "the account was accepted";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()).find("not-the-password-zq"), std::string::npos);
  }
}

TEST_F(CheckFailure, ConnectionLostBeforeTheCheckThenCercaTriesAgain) {
  database->addRelease("1.0.0.0");
  start();
  // Killing the updater's session, found in the process list by database name and user, leaves the
  // connection opened by start() dead for the next check.
  database->execute("KILL " + database->value("SELECT id FROM information_schema.processlist "
                                              "WHERE db = '" +
                                              database->name() + "' AND user = '" +
                                              settings.database.user + "'"));
  EXPECT_THROW(updater().Timer2Timer(), std::exception);
  expectWindowUnchanged(window);

  updater().cercaClick();
  EXPECT_EQ(window.messages, std::vector<std::string>{texts::kUpToDate});
  EXPECT_TRUE(window.closed);
}

// A server that answers the login but not the query: the check gives up after
// the time-out, and a later check connects anew once the server answers again.
TEST_F(CheckFailure, ServerSilentDuringTheQuery) {
  database->addRelease("1.0.0.0");
  // One second keeps the wait for the blocked query short.
  settings.database.connectTimeoutSeconds = 1;
  start();
  // The write lock, held by the test's own session, blocks the updater's read of ultimaversione,
  // so the login works but the query gets no answer.
  database->execute("LOCK TABLES ultimaversione WRITE");
  EXPECT_THROW(updater().cercaClick(), std::exception);
  expectWindowUnchanged(window);

  // With the lock released, the next click gets its answer and reports up to date.
  database->execute("UNLOCK TABLES");
  updater().cercaClick();
  EXPECT_EQ(window.messages, std::vector<std::string>{texts::kUpToDate});
}

// One column change applied to ultimaversione, and the exact error text the query must fail with.
struct SchemaCase {
  const char* change;
  const char* message;
};

// Names each parameter by its change in gtest's failure messages.
void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.change; }

class WrongSchema : public UpdaterFixture, public ::testing::WithParamInterface<SchemaCase> {};

TEST_P(WrongSchema, FailsTheQueryAndStampsNothing) {
  database->addRelease("2");
  // Each change breaks one column the query expects, by name or by type; for example versione
  // turned from text into INT.
  database->execute(std::string("ALTER TABLE ultimaversione ") + GetParam().change);
  start();
  try {
    updater().cercaClick();
    FAIL() << "the query opened";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
  expectWindowUnchanged(window);
  // No stamped row shows that the failed query did not go on to stamp.
  EXPECT_EQ(stampedRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, WrongSchema,
    ::testing::Values(
        SchemaCase{"DROP COLUMN titolo", "Field 'titolo' not found"},
        SchemaCase{"MODIFY versione INT",
                   "Type mismatch for field 'versione', expecting: String actual: Integer"},
        SchemaCase{"MODIFY controllato DATE",
                   "Type mismatch for field 'controllato', expecting: DateTime actual: Date"},
        SchemaCase{"MODIFY id VARCHAR(20)",
                   "Type mismatch for field 'id', expecting: LargeInt actual: String"},
        SchemaCase{"MODIFY pc TEXT",
                   "Type mismatch for field 'pc', expecting: String actual: Memo"}));

TEST_F(CheckFailure, MissingTable) {
  database->execute("DROP TABLE ultimaversione");
  start();
  try {
    updater().cercaClick();
    FAIL() << "the query opened";
  } catch (const std::exception& error) {
    // The error names the missing table.
    EXPECT_NE(std::string(error.what()).find("ultimaversione"), std::string::npos) << error.what();
  }
  expectWindowUnchanged(window);
}

TEST_F(CheckFailure, RowRemovedBeforeTheStamp) {
  database->addRelease("2");
  start();
  // onPump runs while the updater waits at its message pump, so the row is deleted after it was
  // read and before the stamp looks for it.
  window.onPump = [&] { database->execute("DELETE FROM ultimaversione"); };
  try {
    updater().cercaClick();
    FAIL() << "the stamp found a row";
  } catch (const std::exception& error) {
    // The stamp needs exactly one matching row; zero rows fail it with this message.
    EXPECT_STREQ(error.what(), "Update failed. Found 0 records");
  }
  // The window stays open with the search button shown, ready for another try.
  EXPECT_TRUE(window.visible(Element::cerca));
  EXPECT_FALSE(window.closed);
}

// Without an auto-increment column or a unique index the row is found by all
// of its columns.
class TableWithoutKey : public UpdaterFixture {
 protected:
  void SetUp() override {
    UpdaterFixture::SetUp();
    // Stops when the base setup skipped or failed, so the ALTER runs only on a prepared database.
    if (IsSkipped() || HasFailure()) return;
    // Redefining id without AUTO_INCREMENT lets MySQL drop the primary key, which leaves the table
    // with no key the stamp could use.
    database->execute("ALTER TABLE ultimaversione MODIFY id BIGINT NOT NULL, DROP PRIMARY KEY");
  }
};

TEST_F(TableWithoutKey, OneRowIsFoundByAllItsColumns) {
  // The NULL titolo checks that matching by every column also finds a row holding a NULL.
  database->execute(
      "INSERT INTO ultimaversione (id, procedura, versione, cliente, programma, titolo, server) "
      "VALUES (7, 'zel', '1.0.0.0', 'zel', 'tervane', NULL, 'srv')");
  start();
  updater().cercaClick();
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(stampedRows(), 1);
}

TEST_F(TableWithoutKey, ARowStampedBeforeIsFoundAgain) {
  // The row already holds a stamp; the new stamp must find it by its old values and move
  // controllato past 2020-01-02 03:04:05.
  database->execute(
      "INSERT INTO ultimaversione (id, procedura, versione, cliente, programma, controllato, "
      "utente, pc) VALUES (7, 'zel', '1.0.0.0', 'zel', 'tervane', '2020-01-02 03:04:05', 'u', "
      "'p')");
  start();
  updater().cercaClick();
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(database->value("SELECT controllato > '2020-01-02 03:04:05' FROM ultimaversione"), "1");
}

TEST_F(TableWithoutKey, AFloatingPointColumnDoesNotHideTheRow) {
  // A FLOAT 1.1 is stored inexactly, so an exact comparison with the value read back could miss
  // the row; it must be stamped all the same.
  database->execute("ALTER TABLE ultimaversione ADD COLUMN peso FLOAT");
  database->execute(
      "INSERT INTO ultimaversione (id, procedura, versione, cliente, programma, peso) "
      "VALUES (7, 'zel', '1.0.0.0', 'zel', 'tervane', 1.1)");
  start();
  updater().cercaClick();
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(stampedRows(), 1);
}

TEST_F(TableWithoutKey, AnIdenticalRowFailsTheStampAndChangesNothing) {
  // Two identical rows can't be told apart by their columns, so the stamp matches 2 records and
  // fails without touching either.
  for (int i = 0; i < 2; ++i)
    database->execute(
        "INSERT INTO ultimaversione (id, procedura, versione, cliente, programma) "
        "VALUES (7, 'zel', '1.0.0.0', 'zel', 'tervane')");
  start();
  try {
    updater().cercaClick();
    FAIL() << "the stamp went through";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Update failed. Found 2 records");
  }
  EXPECT_EQ(stampedRows(), 0);
  EXPECT_FALSE(window.closed);
}

TEST_F(TableWithoutKey, AUniqueIndexFindsTheRow) {
  // Both rows share id 0 and differ only in programma, so only the unique index on (cliente,
  // procedura, programma) can single out the tervane row.
  database->execute(
      "ALTER TABLE ultimaversione ADD UNIQUE INDEX codes (cliente, procedura, programma)");
  for (const char* programma : {"tervane", "altro"})
    database->execute(
        std::string("INSERT INTO ultimaversione (id, procedura, versione, cliente, programma) "
                    "VALUES (0, 'zel', '1.0.0.0', 'zel', '") +
        programma + "')");
  start();
  updater().cercaClick();
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(stampedRows(), 1);
}

}  // namespace
}  // namespace tervane::test
