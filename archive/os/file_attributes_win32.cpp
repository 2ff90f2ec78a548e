#include <windows.h>

#include "archive/os/file_attributes.h"
#include "archive/os/win32_boundary.h"
#include "archive/types.h"

namespace za {
namespace {

// The attributes an item may give its file; the others (folder, volume,
// compression) are the system's to decide.
constexpr uint32_t kItemAttributes = faReadOnly | faHidden | faSysFile | faArchive;
constexpr int kOwnerWriteBit = 0200;

DWORD AttributesAt(const std::string& path) {
  const std::wstring wide = WidePath(path);
  return wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
}

}  // namespace

bool ApplyAttributes(TNativeFile file, uint32_t attributes, int unixPermissions) {
  DWORD wanted = attributes & kItemAttributes;
  if (unixPermissions >= 0 && (unixPermissions & kOwnerWriteBit) == 0) wanted |= faReadOnly;
  // Times left at zero stay as they are.
  FILE_BASIC_INFO info{};
  info.FileAttributes = wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL;
  if (::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info)) return true;
  SetErrnoFromLastError();
  return false;
}

int CreationPermissionsOf(uint32_t, int) { return -1; }

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = AttributesAt(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool CarryOverPermissions(TNativeFile, const std::string& replacedPath) {
  const DWORD attributes = AttributesAt(replacedPath);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace za
