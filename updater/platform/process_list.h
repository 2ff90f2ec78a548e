#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane {

// A process id as the system gives it (a pid on POSIX systems, a process id
// on Windows).
using ProcessId = std::uint32_t;

// A running process as the system's process list shows it.
struct ProcessEntry {
  ProcessId id = 0;
  // The file name of the program it runs. On POSIX systems argv[0] split on
  // "/" and "\", so that a program run under Wine shows its .exe name.
  std::string imageName;
  // Whether it runs for the updater's own user: the real user on POSIX
  // systems, the token's user on Windows (false when it cannot be read).
  bool sameUser = false;
  // Its user as the system names it: "utente name" (or "uid N" when the
  // system has no name for it) on POSIX systems, "utente DOMAIN\name" (or
  // "utente sconosciuto") on Windows.
  std::string owner;
};

// Every process of the system but the calling one whose program can be
// read. A process that ends while the list is taken is left out.
std::vector<ProcessEntry> ListProcesses();

// Ends (SIGKILL; TerminateProcess on Windows) `process` of ListProcesses,
// without waiting. On Windows the id may have passed to another process
// since the list was taken: it is ended only while it still runs for the
// updater's user a program whose upper-cased name contains `upperTarget`.
void EndListedProcess(const ProcessEntry& process, const std::string& upperTarget);

// Whether a process of the updater's own user, other than itself, runs
// whose image name, with the letters a to z upper-cased, contains
// `targetName`; an empty name matches nothing.
bool ProcessRunningNamed(const std::string& targetName);

// Ends, without waiting, every process that ProcessRunningNamed would find;
// the calling process is never ended. Matching processes of other users are
// left running and added to `othersLeft` when given. Failures to end a
// process are not examined. Answers how many processes were told to end.
int EndProcessesNamed(const std::string& targetName,
                      std::vector<ProcessEntry>* othersLeft = nullptr);

// "name (pid N, owner)", as a process left running is reported.
std::string DescribeProcess(const ProcessEntry& process);

}  // namespace tervane
