#include <windows.h>

#include <cstdio>

#include "archive/os/unicode.h"
#include "tools/zipread/file_system.h"

namespace zipread {
namespace {

// The UTF-16 form of a native path, "\\" separated; long ones made absolute
// with the "\\?\" prefix, which lifts the length limit.
std::wstring WidePath(const std::string& path) {
  const std::u16string utf16 = za::Utf16FromUtf8(path);
  std::wstring wide(utf16.begin(), utf16.end());
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\", 0) == 0) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  return L"\\\\?\\" + full;
}

}  // namespace

PathKind KindOfPath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Symbolic links and junctions alike.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return folder ? PathKind::LinkToFolder : PathKind::LinkToOther;
  return folder ? PathKind::Folder : PathKind::File;
}

std::FILE* OpenToRead(const std::string& path) { return _wfopen(WidePath(path).c_str(), L"rb"); }

}  // namespace zipread
