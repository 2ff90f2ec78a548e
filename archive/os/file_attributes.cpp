#include "archive/os/file_attributes.h"

namespace za {
namespace {

constexpr uint32_t kFileTypeBits = 0170000;
constexpr uint32_t kRegularFile = 0100000;
constexpr uint32_t kPermissionBits = 0777;

}  // namespace

int UnixPermissionsOf(uint16_t versionMadeBy, uint32_t externalAttributes) {
  const uint32_t mode = externalAttributes >> 16;
  if ((versionMadeBy >> 8) != kHostUnix || mode == 0) return -1;
  // A link's bits are always rwxrwxrwx and say nothing about the file it
  // becomes here; the same holds for devices and pipes.
  const uint32_t type = mode & kFileTypeBits;
  if (type != 0 && type != kRegularFile) return -1;
  return static_cast<int>(mode & kPermissionBits);
}

}  // namespace za
