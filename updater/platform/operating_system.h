#pragma once

#include <string>
#include <vector>

#include "updater/common/local_date_time.h"

namespace tervane {

// The platform operations that the updater's logic uses.
class OperatingSystem {
 public:
  virtual ~OperatingSystem() = default;

  virtual std::string ownExecutablePath() const = 0;
  virtual bool fileExists(const std::string& path) const = 0;
  virtual bool folderExists(const std::string& path) const = 0;
  // Creates the folder and every missing parent; no error when it exists.
  virtual void createFolderPath(const std::string& path) = 0;
  // Throws std::system_error on failure.
  virtual void setWorkingDirectory(const std::string& path) = 0;
  virtual std::string workingDirectory() const = 0;
  // The updater's own file version, or "Updated at run-time" when it has none.
  virtual std::string ownFileVersion() const = 0;
  // The file version of the version resource of the program at `path`, as
  // "a.b.c.d"; empty when it has none (always, where programs carry none).
  virtual std::string fileVersion(const std::string& path) const = 0;
  virtual std::string localUserName() const = 0;  // empty when unknown
  virtual std::string computerName() const = 0;   // empty when unknown
  virtual LocalDateTime localDateTime() const = 0;
  // Starts the file; the outcome is not examined.
  virtual void shellOpen(const std::string& path) = 0;
  // Ends every running process of the user running the updater whose
  // upper-cased image name contains `targetName`; failures are not
  // examined. Answers the matching processes of other users, which are left
  // running, one description each.
  virtual std::vector<std::string> endProcessesNamed(const std::string& targetName) = 0;
  // Whether a process of the user running the updater runs whose
  // upper-cased image name contains `targetName` (the processes that
  // endProcessesNamed would end).
  virtual bool processRunningNamed(const std::string& targetName) const = 0;
  virtual void sleepMilliseconds(int milliseconds) = 0;
};

}  // namespace tervane
