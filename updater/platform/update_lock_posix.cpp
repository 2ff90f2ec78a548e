// The update lock on POSIX systems: flock on a regular file opened with O_NOFOLLOW.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/platform/update_lock.h"

namespace tervane {
namespace {

// The lock file, made when missing, never through a link and never waiting
// on a special file; -1 with errno, or with `notAFile` set, when it cannot
// be had.
int openLockFile(const std::string& downloadFolder, bool& notAFile) {
  const std::string path = withTrailingSeparator(downloadFolder) + kUpdateLockFile;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return -1;
  struct stat s;
  if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
    notAFile = true;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

Result<std::unique_ptr<UpdateLock>> UpdateLock::take(const std::string& downloadFolder) {
  bool notAFile = false;
  const int fd = openLockFile(downloadFolder, notAFile);
  if (fd < 0)
    return failed(std::string(kUpdateLockFile) + ": " +
                  (notAFile ? texts::kNotAFile : std::strerror(errno)));
  int locked;
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Problem{ProblemKind::Busy, texts::kAlreadyRunning};
    return failed(std::string(kUpdateLockFile) + ": " + std::strerror(error));
  }
  return std::unique_ptr<UpdateLock>(new UpdateLock(fd));
}

UpdateLock::~UpdateLock() { ::close(static_cast<int>(handle_)); }

}  // namespace tervane
