#pragma once

#include <map>
#include <string>
#include <vector>

#include "updater/platform/native_system.h"

namespace tervane::test {

// The real system, except that the updater "lives" at `executablePath`, and
// the programs it would start or end and its pauses are recorded instead;
// the user name can be chosen.
class RecordingSystem : public NativeSystem {
 public:
  std::string ownExecutablePath() const override { return executablePath; }
  void shellOpen(const std::string& path) override { started.push_back(path); }
  std::vector<std::string> endProcessesNamed(const std::string& name) override {
    ended.push_back(name);
    return othersLeft;
  }
  bool processRunningNamed(const std::string&) const override { return tervaneRunning; }
  void sleepMilliseconds(int milliseconds) override { pauses.push_back(milliseconds); }
  std::string fileVersion(const std::string& path) const override {
    const auto found = fileVersions.find(path);
    return found == fileVersions.end() ? NativeSystem::fileVersion(path) : found->second;
  }
  std::string localUserName() const override {
    return userName.empty() ? NativeSystem::localUserName() : userName;
  }

  std::string userName;  // the real one when empty
  std::string executablePath;
  std::vector<std::string> started;
  std::vector<std::string> ended;
  std::vector<int> pauses;
  std::vector<std::string> othersLeft;              // what ending processes answers
  std::map<std::string, std::string> fileVersions;  // by path; else the real one
  bool tervaneRunning = false;                      // what asking for running processes answers
};

}  // namespace tervane::test
