// TFileStream on a POSIX file descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/errors.h"
#include "archive/stream.h"

namespace za {

TFileStream::TFileStream(const std::string& path, uint16_t mode) : path_(path) {
  int flags = O_CLOEXEC;
  if (mode == fmCreate) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else if ((mode & 0x3) == 0x2) {
    flags |= O_RDWR;
  } else {
    flags |= O_RDONLY;
  }
  do {
    file_ = ::open(path.c_str(), flags, 0666);
  } while (file_ < 0 && errno == EINTR);
  if (file_ < 0) {
    const std::string reason = std::strerror(errno);
    if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + path + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + path + "\". " + reason);
  }
  struct stat st;
  if (::fstat(file_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(file_);
    file_ = -1;
    throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(EISDIR));
  }
}

TFileStream::~TFileStream() { CloseNativeFile(file_); }

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::pread(file_, out + done, static_cast<size_t>(count - done), position_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
    position_ += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::pwrite(file_, in + done, static_cast<size_t>(count - done), position_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
    position_ += n;
  }
  return done;
}

int64_t TFileStream::Size() const {
  struct stat st;
  if (::fstat(file_, &st) != 0) return 0;
  return st.st_size;
}

}  // namespace za
