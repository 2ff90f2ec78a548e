// The updater's small files on POSIX systems: O_NOFOLLOW and O_NONBLOCK opens, fsync, syncfs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/paths.h"

namespace tervane {
namespace {

// Every file is opened without following a link and without waiting: a
// FIFO or a device opens at once (or fails) and is then refused as no
// regular file, so nothing planted there can stop a run.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Opens `path` as a regular file; -1, with why in `problem` when asked,
// for anything else.
int openRegular(const std::string& path, int flags, std::string* problem = nullptr) {
  const int fd = ::open(path.c_str(), flags | kOpenFlags, 0644);
  if (fd < 0) {
    if (problem) *problem = errno == ELOOP ? texts::kIsALink : std::strerror(errno);
    return -1;
  }
  struct stat s;
  if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode)) return fd;
  if (problem) *problem = texts::kNotAFile;
  ::close(fd);
  return -1;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

bool writeFileDurably(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  // Whatever a crash (or anybody) left at the temporary name goes first: the
  // file written is always a new one.
  ::unlink(temporary.c_str());
  const int fd = openRegular(temporary, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return syncFolder(withoutTrailingSeparator(folderOf(path)));
}

bool appendDurably(const std::string& path, const std::string& text) {
  const int fd = openRegular(path, O_WRONLY | O_APPEND);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

BoundedAppend appendWithinBound(const std::string& path, const std::string& text, int64_t limit) {
  const int fd = openRegular(path, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) return BoundedAppend::NotAFile;
  struct stat s;
  BoundedAppend outcome = BoundedAppend::NotAFile;
  if (::fstat(fd, &s) == 0) {
    const bool room = s.st_size + static_cast<int64_t>(text.size()) <= limit;
    outcome = room && writeAll(fd, text) ? BoundedAppend::Appended : BoundedAppend::NoRoom;
  }
  ::close(fd);
  return outcome;
}

Result<std::string> readSmallFile(const std::string& path, int64_t limit) {
  std::string problem;
  const int fd = openRegular(path, O_RDONLY, &problem);
  if (fd < 0) return failed(problem);
  struct stat s;
  bool read = ::fstat(fd, &s) == 0 && s.st_size <= limit;
  if (!read) problem = texts::kFileTooLarge;
  std::string text;
  if (read) {
    text.assign(static_cast<size_t>(s.st_size), '\0');
    size_t done = 0;
    while (read && done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      read = n > 0;
      if (read) done += static_cast<size_t>(n);
      if (!read) problem = n == 0 ? texts::kFileShortRead : std::strerror(errno);
    }
  }
  ::close(fd);
  if (!read) return failed(problem);
  return text;
}

bool isPlainFolder(const std::string& path) {
  struct stat s;
  return ::lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool syncFileSystemOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::syncfs(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace tervane
