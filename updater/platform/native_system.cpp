// The system's process operations, the same on every system: through the process list.
#include "updater/platform/native_system.h"

#include "updater/platform/process_list.h"

namespace tervane {

std::vector<std::string> NativeSystem::endProcessesNamed(const std::string& targetName) {
  std::vector<ProcessEntry> othersLeft;
  EndProcessesNamed(targetName, &othersLeft);
  std::vector<std::string> left;
  for (const ProcessEntry& process : othersLeft) left.push_back(DescribeProcess(process));
  return left;
}

bool NativeSystem::processRunningNamed(const std::string& targetName) const {
  return ProcessRunningNamed(targetName);
}

}  // namespace tervane
