// The Windows process walk and ending, on running copies of the stand-in.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>

#include "tests/support/temp_dir.h"
#include "tests/updater/platform/stand_in_win32.h"
#include "updater/platform/process_list.h"

namespace tervane::test {
namespace {

TEST(ProcessListTest, EndsEveryProcessWhoseNameContainsTheTarget) {
  za::test::TempDir dir;
  const std::map<std::string, bool> expectEnded = {{"tervane.exe", true},
                                                   {"OLDTERVANE.EXE", true},
                                                   {"TERVANE.EXE.bak", true},
                                                   {"tervaneupdater.exe", false},
                                                   {"tervane", false}};
  // Under Wine a Tervane that an earlier test started may still run: it
  // goes first, so that the count below is of this test's copies only.
  EndProcessesNamed("TERVANE.EXE");
  std::map<std::string, std::unique_ptr<RunningStandIn>> running;
  for (const auto& [name, ended] : expectEnded) {
    running[name] = std::make_unique<RunningStandIn>(dir.Path(), name);
    ASSERT_TRUE(running[name]->started()) << name;
  }
  std::map<unsigned long, std::string> seen;
  for (const ProcessEntry& process : ListProcesses()) {
    seen[process.id] = process.imageName;
    if (running.count(process.imageName)) EXPECT_TRUE(process.sameUser) << process.imageName;
  }
  for (const auto& [name, process] : running) EXPECT_EQ(seen[process->id()], name);

  std::vector<ProcessEntry> othersLeft;
  EXPECT_EQ(EndProcessesNamed("TERVANE.EXE", &othersLeft), 3);
  EXPECT_TRUE(othersLeft.empty());
  for (const auto& [name, ended] : expectEnded)
    EXPECT_EQ(running[name]->endsWithin(ended ? 5000 : 200), ended) << name;
}

// The updater's own process matches its own name and is still never ended.
TEST(ProcessListTest, TheCallingProcessIsLeftOut) {
  for (const ProcessEntry& process : ListProcesses()) EXPECT_NE(process.id, GetCurrentProcessId());
  EXPECT_EQ(EndProcessesNamed("UPDATER_OS_TESTS.EXE"), 0);
  EXPECT_EQ(EndProcessesNamed(""), 0);
}

}  // namespace
}  // namespace tervane::test
