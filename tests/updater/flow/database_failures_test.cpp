// The database failing at each of its operations, in memory: the error
// leaves the handler for the error report, logged, and the window keeps its
// state; nothing after the failing operation happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/updater/flow/fake_servers_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

struct DatabaseFault {
  const char* name;
  bool FakeUpdateDatabase::*fails;
  bool createFails;  // window creation reports the failure too
  size_t logRows;    // rows the run wrote to the log table
  size_t queries;    // release queries opened
};

using DatabaseFailure = FakeServersFixture;

TEST_F(DatabaseFailure, LeavesTheHandlerAndTheWindowAsItWas) {
  const DatabaseFault faults[] = {
      {"open", &FakeUpdateDatabase::failOpen, true, 0, 0},
      {"insert", &FakeUpdateDatabase::failInsert, false, 0, 0},
      {"query", &FakeUpdateDatabase::failQuery, false, 1, 0},
      {"stamp", &FakeUpdateDatabase::failStamp, false, 1, 1},
  };
  for (const DatabaseFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    resetUpdater();
    database = FakeUpdateDatabase();
    database.*fault.fails = true;
    window = SimulatedWindow();
    std::filesystem::remove(appFolder / "download" / kRunLogFile);
    if (fault.createFails)
      EXPECT_THROW(updater().FormCreate(), DatabaseError);
    else
      updater().FormCreate();
    updater().FormActivate();
    // A server not reached at start-up was reported then: the same failure
    // of the check that follows gives no second report.
    if (fault.createFails)
      EXPECT_NO_THROW(updater().Timer2Timer());
    else
      EXPECT_THROW(updater().Timer2Timer(), DatabaseError);

    EXPECT_EQ(database.logRows.size(), fault.logRows);
    EXPECT_NE(window.text(Element::p2).find(texts::kStatusNoDatabase), std::string::npos)
        << window.text(Element::p2);
    EXPECT_EQ(database.queries.size(), fault.queries);
    EXPECT_TRUE(database.stamps.empty());
    EXPECT_EQ(window.text(Element::lbnewrel), texts::kNoReleaseYet);
    EXPECT_TRUE(window.visible(Element::cerca));
    EXPECT_FALSE(window.visible(Element::scarica));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(window.closed);
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(updater().outcome(), UpdateOutcome::Checking);
    const std::vector<std::string> lines = logLines();
    const auto failures = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind(texts::kLogFailed, 0) == 0;
    });
    EXPECT_EQ(failures, fault.createFails ? 2 : 1);
  }
}

// Once the server answers again, "Cerca aggiornamenti" checks as if nothing
// had happened.
TEST_F(DatabaseFailure, CercaAfterAFailedCheckFindsTheRelease) {
  database.failQuery = true;
  updater().FormCreate();
  updater().FormActivate();
  EXPECT_THROW(updater().Timer2Timer(), DatabaseError);
  database.failQuery = false;
  updater().cercaClick();
  EXPECT_EQ(updater().outcome(), UpdateOutcome::Offered);
  EXPECT_EQ(window.text(Element::p2).find(texts::kStatusNoDatabase), std::string::npos);
  EXPECT_EQ(database.stamps.size(), 1u);
  EXPECT_EQ(database.logRows.size(), 1u);
}

// The error line names the step it belongs to, and a run closed without
// updating says so in its last line.
TEST_F(DatabaseFailure, TheLogNamesTheFailedStepAndHowTheRunEnded) {
  database.failQuery = true;
  updater().FormCreate();
  updater().FormActivate();
  EXPECT_THROW(updater().Timer2Timer(), DatabaseError);
  resetUpdater();
  const std::vector<std::string> lines = logLines();
  ASSERT_FALSE(lines.empty());
  const std::string failed = texts::kLogFailed + std::string(" (") + texts::kStepCheck + "): ";
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(failed, 0) == 0; }),
            lines.end());
  EXPECT_EQ(lines.back(), texts::kLogEnd + std::string(texts::kLogEndedWithoutUpdate));
}

}  // namespace
}  // namespace tervane::test
