#include "archive/os/file_attributes.h"

#include <sys/stat.h>

#include "archive/types.h"

namespace za {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kWriteBits = 0222;

}  // namespace

int UnixPermissionsOf(uint16_t versionMadeBy, uint32_t externalAttributes) {
  const uint32_t mode = externalAttributes >> 16;
  if ((versionMadeBy >> 8) != kHostUnix || mode == 0) return -1;
  // A link's bits are always rwxrwxrwx and say nothing about the file it
  // becomes here; the same holds for devices and pipes.
  const uint32_t type = mode & S_IFMT;
  if (type != 0 && type != S_IFREG) return -1;
  return static_cast<int>(mode & kPermissionBits);
}

bool ApplyAttributes(int fd, uint32_t attributes, int unixPermissions) {
  mode_t mode;
  if (unixPermissions >= 0) {
    mode = static_cast<mode_t>(unixPermissions);
  } else {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    mode = st.st_mode & kPermissionBits;
  }
  if (attributes & faReadOnly) mode &= ~kWriteBits;
  return ::fchmod(fd, mode) == 0;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & kWriteBits) == 0;
}

bool CarryOverPermissions(int fd, const std::string& replacedPath) {
  struct stat st;
  if (::stat(replacedPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::fchmod(fd, (st.st_mode & kPermissionBits) | S_IWUSR) == 0;
}

}  // namespace za
