#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane {

// A running process as the Windows process snapshot shows it.
struct WindowsProcess {
  uint32_t id = 0;
  std::string imageName;  // the file name of its executable
  // Whether its token's user is the updater's own; false too when its
  // token cannot be read (a process of another user or of the system).
  bool sameUser = false;
  std::string user;  // "DOMAIN\name", empty when unknown
};

// Every process of the snapshot but the calling one.
std::vector<WindowsProcess> ListWindowsProcesses();

// Ends (TerminateProcess, without waiting) every process of the updater's
// own user whose image name, with the letters a to z upper-cased, contains
// targetName; an empty name matches nothing and the calling process is never
// ended. Matching processes of other users are left running and added to
// `othersLeft` when given. Failures to end a process are not examined.
// Answers how many processes were told to end.
// Whether a process of the updater's own user runs whose image name matches
// targetName as EndWindowsProcessesNamed matches it.
bool WindowsProcessRunningNamed(const std::string& targetName);

int EndWindowsProcessesNamed(const std::string& targetName,
                             std::vector<WindowsProcess>* othersLeft = nullptr);

}  // namespace tervane
