#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "updater/core/durable_files.h"
#include "updater/core/paths.h"

namespace tervane {
namespace {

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
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

bool writeFileDurably(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return syncFolder(withoutTrailingSeparator(folderOf(path)));
}

bool appendDurably(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

BoundedAppend appendWithinBound(const std::string& path, const std::string& text, int64_t limit) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return BoundedAppend::NotAFile;
  struct stat s;
  BoundedAppend outcome = BoundedAppend::NotAFile;
  if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode)) {
    const bool room = s.st_size + static_cast<int64_t>(text.size()) <= limit;
    outcome = room && writeAll(fd, text) ? BoundedAppend::Appended : BoundedAppend::NoRoom;
  }
  ::close(fd);
  return outcome;
}

bool readSmallFile(const std::string& path, int64_t limit, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat s;
  bool read = ::fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && s.st_size <= limit;
  if (read) {
    text.assign(static_cast<size_t>(s.st_size), '\0');
    size_t done = 0;
    while (read && done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      read = n > 0;
      if (read) done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return read;
}

bool isPlainFolder(const std::string& path) {
  struct stat s;
  return ::lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool syncFileSystemOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::syncfs(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace tervane
