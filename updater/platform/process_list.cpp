// Finding and ending processes by name, the same on every system.
#include "updater/platform/process_list.h"

#include "updater/platform/paths.h"

namespace tervane {
namespace {

bool nameMatches(const ProcessEntry& process, const std::string& upperTarget) {
  // Callers pass a target that is already upper-cased, so only the image name is converted for
  // each process. Matching is by substring: "APP" also matches "MYAPP.EXE".
  return upperCaseAscii(process.imageName).find(upperTarget) != std::string::npos;
}

}  // namespace

bool ProcessRunningNamed(const std::string& targetName) {
  // An empty target is contained in every name, so it is answered before the list is taken.
  if (targetName.empty()) return false;
  const std::string target = upperCaseAscii(targetName);
  for (const ProcessEntry& process : ListProcesses())
    if (process.sameUser && nameMatches(process, target)) return true;
  return false;
}

int EndProcessesNamed(const std::string& targetName, std::vector<ProcessEntry>* othersLeft) {
  if (targetName.empty()) return 0;
  const std::string target = upperCaseAscii(targetName);
  int ended = 0;
  for (const ProcessEntry& process : ListProcesses()) {
    if (!nameMatches(process, target)) continue;
    // Matches of other users are only reported, never ended; without othersLeft they are skipped
    // silently.
    if (!process.sameUser) {
      if (othersLeft) othersLeft->push_back(process);
      continue;
    }
    EndListedProcess(process, target);
    // This counts attempts. EndListedProcess reports nothing and may decline a reused id, so the
    // count can exceed the processes actually ended.
    ++ended;
  }
  return ended;
}

std::string DescribeProcess(const ProcessEntry& process) {
  return process.imageName + " (pid " + std::to_string(process.id) + ", " + process.owner + ")";
}

}  // namespace tervane
