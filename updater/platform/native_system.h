#pragma once

#include "updater/platform/operating_system.h"

namespace tervane {

// The platform operations of the system the updater runs on (on Windows the
// wide Win32 functions, with UTF-8 paths and names on this side).
class NativeSystem : public OperatingSystem {
 public:
  std::string ownExecutablePath() const override;
  bool fileExists(const std::string& path) const override;
  bool folderExists(const std::string& path) const override;
  void createFolderPath(const std::string& path) override;
  void setWorkingDirectory(const std::string& path) override;
  std::string workingDirectory() const override;
  std::string ownFileVersion() const override;
  std::string fileVersion(const std::string& path) const override;
  std::string localUserName() const override;
  std::string computerName() const override;
  LocalDateTime localDateTime() const override;
  void shellOpen(const std::string& path) override;
  std::vector<std::string> endProcessesNamed(const std::string& targetName) override;
  bool processRunningNamed(const std::string& targetName) const override;
  void sleepMilliseconds(int milliseconds) override;
};

}  // namespace tervane
