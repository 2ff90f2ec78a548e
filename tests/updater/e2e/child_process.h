#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tervane::test {

// A child process of the test, killed (if still running) and reaped when
// the object goes.
class ChildProcess {
 public:
  // Starts `program` (looked up in PATH) with `arguments`, the first being
  // the name it runs under; `environment` adds NAME=VALUE entries; output
  // goes to the files named (or is discarded when empty).
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const std::string& outputFile = "",
               const std::string& errorFile = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sends `signal` unless it has ended.
  void sendSignal(int signal);
  // Waits for the end; answers the exit status (128 + signal when killed).
  int wait();
  // Whether it has ended within `seconds`.
  bool endsWithin(double seconds);
  // Whether it ended by SIGKILL (once it has ended).
  bool killed() const { return ended_ && status_ == 128 + 9; }

 private:
  bool reap(bool block);

  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

}  // namespace tervane::test
