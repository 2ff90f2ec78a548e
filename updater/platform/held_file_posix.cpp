// A held file on POSIX systems: a descriptor opened with O_NOFOLLOW, named under /proc/self/fd.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "updater/common/texts.h"
#include "updater/platform/held_file.h"

namespace tervane {

Result<std::unique_ptr<HeldFile>> HeldFile::open(const std::string& path) {
  // Never waits on a FIFO or a device planted at the name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(errno == ELOOP ? texts::kIsALink : std::strerror(errno));
  struct stat s;
  const bool examined = ::fstat(fd, &s) == 0;
  if (!examined || !S_ISREG(s.st_mode)) {
    const Problem problem = failed(examined ? texts::kNotAFile : std::strerror(errno));
    ::close(fd);
    return problem;
  }
  return std::unique_ptr<HeldFile>(
      new HeldFile(fd, "/proc/self/fd/" + std::to_string(fd), static_cast<int64_t>(s.st_size)));
}

HeldFile::~HeldFile() { ::close(static_cast<int>(handle_)); }

int64_t HeldFile::readAt(int64_t offset, unsigned char* buffer, size_t size) const {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(handle_), buffer, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace tervane
