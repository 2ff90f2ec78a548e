#pragma once

#include <string>
#include <vector>

#include "updater/os/posix_system.h"

namespace tervane::test {

// The real system, except that the updater "lives" at `executablePath` and
// the programs it would start are recorded instead; the user name can be
// chosen.
class RecordingSystem : public PosixSystem {
 public:
  std::string ownExecutablePath() const override { return executablePath; }
  void shellOpen(const std::string& path) override { started.push_back(path); }
  std::string localUserName() const override {
    return userName.empty() ? PosixSystem::localUserName() : userName;
  }

  std::string userName;  // the real one when empty
  std::string executablePath;
  std::vector<std::string> started;
};

}  // namespace tervane::test
