#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "archive/os/file_attributes.h"
#include "archive/types.h"

namespace za {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kWriteBits = 0222;

// The process's file mode creation mask, read once; /proc tells it without
// changing it, as umask() would for a moment.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Umask:", 0) != 0) continue;
      char* end = nullptr;
      const unsigned long value = std::strtoul(line.c_str() + 6, &end, 8);
      if (end != line.c_str() + 6) return static_cast<mode_t>(value & 0777);
    }
    const mode_t current = ::umask(022);
    ::umask(current);
    return current;
  }();
  return mask;
}

}  // namespace

bool ApplyAttributes(TNativeFile fd, uint32_t attributes, int unixPermissions) {
  mode_t mode;
  if (unixPermissions >= 0) {
    // An item's bits pass through the umask, as for any file made here.
    mode = static_cast<mode_t>(unixPermissions) & ~ProcessUmask();
  } else {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    mode = st.st_mode & kPermissionBits;
  }
  if (attributes & faReadOnly) mode &= ~kWriteBits;
  return ::fchmod(fd, mode) == 0;
}

int CreationPermissionsOf(uint32_t attributes, int unixPermissions) {
  mode_t mode = unixPermissions >= 0 ? static_cast<mode_t>(unixPermissions) : kNewFilePermissions;
  if (attributes & faReadOnly) mode &= ~kWriteBits;
  return static_cast<int>(mode);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & kWriteBits) == 0;
}

bool CarryOverPermissions(TNativeFile fd, const std::string& replacedPath) {
  struct stat st;
  if (::stat(replacedPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::fchmod(fd, (st.st_mode & kPermissionBits) | S_IWUSR) == 0;
}

}  // namespace za
