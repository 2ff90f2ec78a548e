// The swap's file operations on POSIX systems: descriptors below a root, renameat2, O_NOFOLLOW.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "updater/platform/file_system.h"

namespace tervane {

EntryKind entryKindAt(const std::string& path) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0) return errno == ENOENT ? EntryKind::None : EntryKind::Other;
  if (S_ISDIR(s.st_mode)) return EntryKind::Folder;
  if (S_ISREG(s.st_mode)) return EntryKind::File;
  if (S_ISLNK(s.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

bool renameToFree(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool renameReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool removeEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A folder entered on the way down: its name in its parent and the
// parent's identity, so that the way back up through ".." is checked to
// lead where it came from.
struct WayDown {
  std::string name;
  dev_t parentDevice;
  ino_t parentInode;
};

enum class Emptied { Empty, Deeper, Failed };

// Removes what the folder `fd` holds, except a subfolder that holds
// something: its name goes to `deeper`. Links are removed as the entries
// they are.
Emptied emptyFolder(int fd, std::string& deeper) {
  const int listed = ::dup(fd);
  DIR* folder = listed < 0 ? nullptr : ::fdopendir(listed);
  if (folder == nullptr) {
    if (listed >= 0) ::close(listed);
    return Emptied::Failed;
  }
  Emptied outcome = Emptied::Empty;
  // Removing while listing may hide an entry from the listing: the folder
  // is listed again until a whole listing finds nothing.
  for (bool found = true; found && outcome == Emptied::Empty;) {
    found = false;
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      found = true;
      struct stat s;
      if (::fstatat(fd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        outcome = Emptied::Failed;
      } else if (!S_ISDIR(s.st_mode)) {
        if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) outcome = Emptied::Failed;
      } else if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        if (errno == ENOTEMPTY || errno == EEXIST) {
          deeper = name;
          outcome = Emptied::Deeper;
        } else {
          outcome = Emptied::Failed;
        }
      }
      if (outcome != Emptied::Empty) break;
    }
  }
  ::closedir(folder);
  return outcome;
}

}  // namespace

// Through descriptors, one folder open at a time, without recursion: a
// tree of any depth goes, and the way never leaves it through a link.
bool removeTree(const std::string& path) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0) return errno == ENOENT;
  if (!S_ISDIR(s.st_mode)) return ::unlink(path.c_str()) == 0;
  int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) return false;
  std::vector<WayDown> way;
  bool removed = true;
  for (;;) {
    std::string deeper;
    const Emptied emptied = emptyFolder(fd, deeper);
    struct stat here;
    if (emptied == Emptied::Failed || ::fstat(fd, &here) != 0) {
      removed = false;
      break;
    }
    if (emptied == Emptied::Deeper) {
      const int next = ::openat(fd, deeper.c_str(), kFolderFlags);
      if (next < 0) {
        removed = false;
        break;
      }
      way.push_back({deeper, here.st_dev, here.st_ino});
      ::close(fd);
      fd = next;
      continue;
    }
    if (way.empty()) break;
    const int up = ::openat(fd, "..", kFolderFlags);
    struct stat above;
    if (up < 0 || ::fstat(up, &above) != 0 || above.st_dev != way.back().parentDevice ||
        above.st_ino != way.back().parentInode) {
      if (up >= 0) ::close(up);
      removed = false;
      break;
    }
    ::close(fd);
    fd = up;
    if (::unlinkat(fd, way.back().name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      removed = false;
      break;
    }
    way.pop_back();
  }
  ::close(fd);
  return removed && ::rmdir(path.c_str()) == 0;
}

bool makeFolderLike(const std::string& path, const std::string& model) {
  struct stat s;
  return ::stat(model.c_str(), &s) == 0 && ::mkdir(path.c_str(), s.st_mode & 07777) == 0;
}

namespace {

// Opens the folder that holds `relative` below `root` (which may itself be
// named through a link: it is the caller's), the last name in `leaf`; -1
// when a folder on the way is missing, a link or no folder.
int openHolderBelow(const std::string& root, const std::string& relative, std::string& leaf) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  size_t start = 0;
  for (size_t slash; fd >= 0 && (slash = relative.find('/', start)) != std::string::npos;
       start = slash + 1) {
    const std::string name = relative.substr(start, slash - start);
    const int next = ::openat(fd, name.c_str(), kFolderFlags);
    const int error = errno;
    ::close(fd);
    errno = error;
    fd = next;
  }
  leaf = relative.substr(start);
  return fd;
}

// The holder of one entry below a root, open for as long as it lives.
class Holder {
 public:
  Holder(const std::string& root, const std::string& relative)
      : fd_(openHolderBelow(root, relative, leaf_)) {}
  ~Holder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const char* leaf() const { return leaf_.c_str(); }

 private:
  std::string leaf_;
  int fd_;
};

}  // namespace

EntryKind entryKindBelow(const std::string& root, const std::string& relative) {
  const Holder holder(root, relative);
  if (!holder.open()) return errno == ENOENT ? EntryKind::None : EntryKind::Other;
  struct stat s;
  if (::fstatat(holder.fd(), holder.leaf(), &s, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? EntryKind::None : EntryKind::Other;
  if (S_ISDIR(s.st_mode)) return EntryKind::Folder;
  if (S_ISREG(s.st_mode)) return EntryKind::File;
  if (S_ISLNK(s.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

bool renameBelow(const std::string& fromRoot, const std::string& from, const std::string& toRoot,
                 const std::string& to, bool replacing) {
  const Holder source(fromRoot, from);
  const Holder target(toRoot, to);
  return source.open() && target.open() &&
         ::renameat2(source.fd(), source.leaf(), target.fd(), target.leaf(),
                     replacing ? 0 : RENAME_NOREPLACE) == 0;
}

bool removeFileBelow(const std::string& root, const std::string& relative) {
  const Holder holder(root, relative);
  return holder.open() && ::unlinkat(holder.fd(), holder.leaf(), 0) == 0;
}

bool removeEmptyFolderBelow(const std::string& root, const std::string& relative) {
  const Holder holder(root, relative);
  return holder.open() && ::unlinkat(holder.fd(), holder.leaf(), AT_REMOVEDIR) == 0;
}

bool makeFolderBelow(const std::string& root, const std::string& relative,
                     const std::string& modelRoot, const std::string& model) {
  const Holder holder(root, relative);
  const Holder modelHolder(modelRoot, model);
  struct stat s;
  return holder.open() && modelHolder.open() &&
         ::fstatat(modelHolder.fd(), modelHolder.leaf(), &s, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(s.st_mode) && ::mkdirat(holder.fd(), holder.leaf(), s.st_mode & 07777) == 0;
}

bool namesBelow(const std::string& root, const std::string& relative,
                std::vector<std::string>& names) {
  int fd;
  if (relative.empty()) {
    fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  } else {
    const Holder holder(root, relative);
    fd = holder.open() ? ::openat(holder.fd(), holder.leaf(), kFolderFlags) : -1;
  }
  DIR* folder = fd < 0 ? nullptr : ::fdopendir(fd);
  if (folder == nullptr) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  names.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(folder);
  errno = error;
  return error == 0;
}

bool fileIdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
  identity = {static_cast<uint64_t>(s.st_dev), static_cast<uint64_t>(s.st_ino)};
  return true;
}

bool onSameFileSystem(const std::string& first, const std::string& second) {
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

std::string lastFileError() { return std::strerror(errno); }

void endProcessAbruptly() {
  ::raise(SIGKILL);
  std::_Exit(128 + SIGKILL);
}

}  // namespace tervane
