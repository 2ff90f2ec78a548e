#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/os/case_mapping.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"

namespace za {
namespace {

// The sysfs flag of a block device, or of the whole disk a partition is on.
bool BlockDeviceIsRemovable(dev_t device) {
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(device), minor(device));
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::canonical(link, error);
  if (error) return false;
  for (const auto& candidate : {dir / "removable", dir.parent_path() / "removable"}) {
    std::ifstream flag(candidate);
    int value = 0;
    if (flag >> value) return value == 1;
  }
  return false;
}

}  // namespace

bool FileExists(const std::u16string& path) {
  struct stat st;
  return ::stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsOnRemovableDrive(const std::u16string& path) {
  if (path.size() >= 2 && path[1] == u':') {
    const char16_t drive = LowerCaseUnit(path[0]);
    if (drive == u'a' || drive == u'b') return true;
  }
  std::filesystem::path native(NativePath(path));
  struct stat st;
  while (::stat(native.c_str(), &st) != 0) {
    if (!native.has_relative_path() && native.has_root_path()) return false;
    const auto parent =
        native.has_parent_path() ? native.parent_path() : std::filesystem::path(".");
    if (parent == native) return false;
    native = parent;
  }
  return BlockDeviceIsRemovable(st.st_dev);
}

}  // namespace za
