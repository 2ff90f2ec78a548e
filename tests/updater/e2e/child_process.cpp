/*
 * Runs a program as a child of the test through posix_spawnp. The child gets the test's
 * environment plus extra entries, reads stdin from /dev/null, and writes stdout and stderr to the
 * named files. reap collects the exit status once with waitpid, recording the exit code, or 128
 * plus the signal number if a signal ended it. wait blocks until the child ends, and endsWithin
 * polls until a deadline. A child still running when the object is destroyed is killed with
 * SIGKILL and reaped.
 */
#include "tests/updater/e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tervane::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::string& outputFile, const std::string& errorFile) {
  std::vector<std::string> env;
  // The extra entries come after every inherited one.
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> argv, envp;
  // posix_spawnp takes non-const char pointers, so argv and envp point into these local copies,
  // which stay alive until the spawn returns.
  std::vector<std::string> args = arguments;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The file is created or truncated; an empty name discards the output.
  posix_spawn_file_actions_addopen(&actions, 1,
                                   outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int error =
      posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Throwing from the constructor means the destructor never runs, so no kill is aimed at a child
  // that was never started.
  if (error != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
}

// With WNOHANG, waitpid returns 0 while the child runs, so false means "not yet". ended_ keeps a
// reaped pid from being waited for a second time. A SIGKILL gives 128 + 9 = 137.
bool ChildProcess::reap(bool block) {
  if (ended_) return true;
  int raw = 0;
  const pid_t done = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
  if (done != pid_) return false;
  ended_ = true;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return true;
}

// Once the child is reaped its pid no longer names it, so no signal is sent.
void ChildProcess::sendSignal(int signal) {
  if (!ended_) ::kill(pid_, signal);
}

int ChildProcess::wait() {
  reap(true);
  return status_;
}

// Checks without blocking every 20 ms, so the wait can run up to one sleep past the deadline.
bool ChildProcess::endsWithin(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!reap(false)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tervane::test
