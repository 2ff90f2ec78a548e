#include <windows.h>

#include <cwchar>

#include "archive/os/case_mapping.h"
#include "archive/os/files.h"
#include "archive/os/win32_boundary.h"

namespace za {
namespace {

constexpr wchar_t kLocalPrefix[] = L"\\\\?\\";
constexpr wchar_t kUncPrefix[] = L"\\\\?\\UNC\\";

// The drive-type call is given the plain form of a volume's root.
std::wstring PlainRoot(const std::wstring& root) {
  if (root.rfind(kUncPrefix, 0) == 0) return L"\\\\" + root.substr(wcslen(kUncPrefix));
  if (root.rfind(kLocalPrefix, 0) == 0) return root.substr(wcslen(kLocalPrefix));
  return root;
}

}  // namespace

bool FileExists(const std::u16string& path) {
  const std::wstring wide = WidePath(NativePath(path));
  if (wide.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsOnRemovableDrive(const std::u16string& path) {
  if (path.size() >= 2 && path[1] == u':') {
    const char16_t drive = LowerCaseUnit(path[0]);
    if (drive == u'a' || drive == u'b') return true;
  }
  const std::wstring wide = WidePath(NativePath(path));
  if (wide.empty()) return false;
  // The volume's root is found from the path's text; the file need not exist.
  std::wstring root(wide.size() + 1, L'\0');
  if (!::GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size())))
    return false;
  root.resize(wcslen(root.c_str()));
  return ::GetDriveTypeW(PlainRoot(root).c_str()) == DRIVE_REMOVABLE;
}

}  // namespace za
