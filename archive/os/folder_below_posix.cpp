#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/os/folder_below.h"
#include "archive/os/folders.h"

namespace za {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens one component below `parent`, making it when it is missing.
int OpenComponent(int parent, const std::string& name, std::string& refusal) {
  int fd = ::openat(parent, name.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT) {
    if (::mkdirat(parent, name.c_str(), kNewFolderMode) != 0 && errno != EEXIST) {
      refusal = name + ": " + std::strerror(errno);
      return -1;
    }
    fd = ::openat(parent, name.c_str(), kFolderFlags);
  }
  if (fd >= 0) return fd;
  struct stat st;
  if ((errno == ELOOP || errno == ENOTDIR) &&
      ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    refusal = name + ": symbolic link in the way";
  else
    refusal = name + ": " + std::strerror(errno);
  return -1;
}

}  // namespace

TFolderBelow TFolderBelow::Open(const std::string& target, const std::string& relative,
                                std::string& refusal) {
  // The target folder itself is the caller's choice, made when missing, and
  // may be a link.
  const std::string folder = target.empty() ? "." : target;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && ForceDirectories(folder))
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    refusal = target + ": " + std::strerror(errno);
    return {};
  }
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    const int next = OpenComponent(fd, name, refusal);
    ::close(fd);
    if (next < 0) return {};
    fd = next;
  }
  return TFolderBelow({fd}, "/proc/self/fd/" + std::to_string(fd) + "/");
}

}  // namespace za
