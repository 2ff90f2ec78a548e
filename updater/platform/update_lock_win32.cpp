// The update lock on Windows: LockFileEx on a file that is no reparse point.
#include <windows.h>

#include "updater/common/texts.h"
#include "updater/platform/file_system.h"
#include "updater/platform/paths.h"
#include "updater/platform/update_lock.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// The lock file, made when missing and never through a link; others may
// open it too, so that they find it locked. INVALID_HANDLE_VALUE with
// `failure` when it cannot be had.
HANDLE openLockFile(const std::string& downloadFolder, std::string& failure) {
  const std::string path = withTrailingSeparator(downloadFolder) + kUpdateLockFile;
  const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failure = lastFileError();
    return handle;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
    failure = texts::kNotAFile;
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

Result<std::unique_ptr<UpdateLock>> UpdateLock::take(const std::string& downloadFolder) {
  std::string why;
  const HANDLE handle = openLockFile(downloadFolder, why);
  if (handle == INVALID_HANDLE_VALUE) return failed(std::string(kUpdateLockFile) + ": " + why);
  OVERLAPPED at{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    const std::string failure = std::string(kUpdateLockFile) + ": " + lastFileError();
    CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION) return Problem{ProblemKind::Busy, texts::kAlreadyRunning};
    return failed(failure);
  }
  return std::unique_ptr<UpdateLock>(new UpdateLock(reinterpret_cast<intptr_t>(handle)));
}

// Closing the handle releases the lock, as the end of the process does.
UpdateLock::~UpdateLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

}  // namespace tervane
