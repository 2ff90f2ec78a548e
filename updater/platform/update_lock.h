#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "updater/common/result.h"

namespace tervane {

inline constexpr char kUpdateLockFile[] = "TervaneUpdater.lock";  // in the download folder

// One updater at a time on an installation: an exclusive lock on a file in
// its download folder (flock; LockFileEx on Windows), held for as long as
// the object lives. The system drops the lock with its process, so the lock
// of a run that was killed never blocks the next one.
class UpdateLock {
 public:
  // Takes the lock of the installation whose download folder is
  // `downloadFolder`, without waiting: the lock; Busy when another process
  // holds it (an update is running); Failed when the lock file cannot be
  // opened as a regular file or locked.
  static Result<std::unique_ptr<UpdateLock>> take(const std::string& downloadFolder);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  explicit UpdateLock(intptr_t handle) : handle_(handle) {}

  intptr_t handle_;  // the descriptor, or the Win32 handle
};

}  // namespace tervane
