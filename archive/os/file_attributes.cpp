#include "archive/os/file_attributes.h"

namespace za {
namespace {

constexpr uint32_t kFileTypeBits = 0170000;
constexpr uint32_t kRegularFile = 0100000;
constexpr uint32_t kDirectory = 0040000;
constexpr uint32_t kPermissionBits = 0777;

}  // namespace

TUnixFileType UnixFileTypeOf(uint16_t versionMadeBy, uint32_t externalAttributes) {
  if ((versionMadeBy >> 8) != kHostUnix) return TUnixFileType::None;
  switch ((externalAttributes >> 16) & kFileTypeBits) {
    case 0:
      return TUnixFileType::None;
    case kRegularFile:
      return TUnixFileType::Regular;
    case kDirectory:
      return TUnixFileType::Directory;
    default:
      return TUnixFileType::Other;
  }
}

int UnixPermissionsOf(uint16_t versionMadeBy, uint32_t externalAttributes) {
  const uint32_t mode = externalAttributes >> 16;
  if ((versionMadeBy >> 8) != kHostUnix || mode == 0) return -1;
  // A link's bits are always rwxrwxrwx and say nothing about the file it
  // becomes here; the same holds for devices and pipes.
  const TUnixFileType type = UnixFileTypeOf(versionMadeBy, externalAttributes);
  if (type != TUnixFileType::None && type != TUnixFileType::Regular) return -1;
  return static_cast<int>(mode & kPermissionBits);
}

}  // namespace za
