#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/support/temp_dir.h"
#include "updater/platform/paths.h"
#include "updater/platform/process_list.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// Runs a copy of sleep under the given program name, as another user when
// `user` is given.
pid_t StartStandIn(const fs::path& dir, const std::string& name, uid_t user = ::getuid()) {
  const fs::path program = dir / name;
  fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (user != ::getuid() && ::setuid(user) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "30", nullptr);
    ::_exit(127);
  }
  return pid;
}

// How a process of `uid` names its user: by the name the system gives it.
std::string OwnerOf(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry ? std::string("utente ") + entry->pw_name : "uid " + std::to_string(uid);
}

// Whether the child ended by SIGKILL within a few seconds; kills it otherwise.
bool EndedByKill(pid_t pid, std::chrono::milliseconds wait) {
  int status = 0;
  for (auto end = std::chrono::steady_clock::now() + wait;
       std::chrono::steady_clock::now() < end;) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  return false;
}

TEST(ProcessListTest, EndsEveryProcessWhoseNameContainsTheTarget) {
  za::test::TempDir dir;
  const std::map<std::string, bool> expectEnded = {{"tervane.exe", true},
                                                   {"OLDTERVANE.EXE", true},
                                                   {"TERVANE.EXE.bak", true},
                                                   {"tervaneupdater.exe", false},
                                                   {"tervane", false}};
  std::map<std::string, pid_t> pids;
  for (const auto& [name, ended] : expectEnded) pids[name] = StartStandIn(dir.Path(), name);
  // The children show their own program name once exec has happened.
  std::map<pid_t, ProcessEntry> seen;
  for (int i = 0; i < 200 && seen.size() < expectEnded.size(); ++i) {
    seen.clear();
    for (const ProcessEntry& p : ListProcesses())
      if (expectEnded.count(p.imageName)) seen[static_cast<pid_t>(p.id)] = p;
    if (seen.size() < expectEnded.size())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const auto& [name, pid] : pids) {
    SCOPED_TRACE(name);
    ASSERT_EQ(seen.count(pid), 1u);
    EXPECT_EQ(seen[pid].imageName, name);
    EXPECT_TRUE(seen[pid].sameUser);
    EXPECT_EQ(seen[pid].owner, OwnerOf(::getuid()));
  }

  EXPECT_EQ(EndProcessesNamed("TERVANE.EXE"), 3);
  for (const auto& [name, ended] : expectEnded) {
    const auto wait = ended ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(200);
    EXPECT_EQ(EndedByKill(pids[name], wait), ended) << name;
  }
}

// Running as root, the update must not end the copies of other users.
TEST(ProcessListTest, ProcessesOfOtherUsersAreLeftAndNamed) {
  if (::getuid() != 0) GTEST_SKIP() << "starting a process of another user needs root";
  constexpr uid_t kNobody = 65534;
  za::test::TempDir dir;
  const pid_t theirs = StartStandIn(dir.Path(), "tervane.exe", kNobody);
  std::vector<ProcessEntry> left;
  for (int i = 0; i < 200 && left.empty(); ++i) {
    EndProcessesNamed("TERVANE.EXE", &left);
    if (left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(static_cast<pid_t>(left[0].id), theirs);
  EXPECT_FALSE(left[0].sameUser);
  EXPECT_EQ(DescribeProcess(left[0]),
            "tervane.exe (pid " + std::to_string(theirs) + ", " + OwnerOf(kNobody) + ")");
  EXPECT_FALSE(EndedByKill(theirs, std::chrono::milliseconds(200)));
}

// Whether a copy runs is answered as the end matches: a process of the
// user's own whose upper-cased name contains the target. The name is this
// test's own, so that nothing else running here answers for it.
TEST(ProcessListTest, TellsWhetherACopyRuns) {
  za::test::TempDir dir;
  const std::string name = "probe" + std::to_string(::getpid()) + ".exe";
  const std::string target = upperCaseAscii(name);
  EXPECT_FALSE(ProcessRunningNamed(target));
  const pid_t pid = StartStandIn(dir.Path(), "old" + name);
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    seen = ProcessRunningNamed(target);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_FALSE(ProcessRunningNamed(target));
  EXPECT_FALSE(ProcessRunningNamed(""));
}

// The updater's own process matches its own name and is still never ended.
TEST(ProcessListTest, TheCallingProcessIsLeftOut) {
  for (const ProcessEntry& process : ListProcesses())
    EXPECT_NE(static_cast<pid_t>(process.id), ::getpid());
  EXPECT_EQ(EndProcessesNamed("UPDATER_OS_TESTS"), 0);
  EXPECT_EQ(EndProcessesNamed(""), 0);
}

TEST(ProcessListTest, UpperCasesOnlyAsciiLetters) {
  EXPECT_EQ(upperCaseAscii("tervane.exe \xC3\xA0"), "TERVANE.EXE \xC3\xA0");
}

}  // namespace
}  // namespace tervane
