#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tervane {

// A running process as the process list shows it.
struct ProcessEntry {
  pid_t pid = 0;
  // The base name of the program it runs: argv[0] split on "/" and "\", so a
  // program run under Wine shows its .exe name.
  std::string imageName;
  uid_t realUid = 0;  // the user who started it
};

// Every process of the system whose command line can be read. A process
// that ends while the list is taken is left out.
std::vector<ProcessEntry> ListProcesses();

// Ends (SIGKILL, without waiting) every process of the calling process's
// real user whose image name, with the letters a to z upper-cased, contains
// targetName; an empty name matches nothing and the calling process is never
// ended. Matching processes of other users are left running and added to
// `othersLeft` when given. Failures to end a process are not examined.
// Answers how many processes were told to end.
// Whether a process of the calling process's real user, other than itself,
// runs whose image name matches targetName as EndProcessesNamed matches it.
bool ProcessRunningNamed(const std::string& targetName);

int EndProcessesNamed(const std::string& targetName,
                      std::vector<ProcessEntry>* othersLeft = nullptr);

}  // namespace tervane
