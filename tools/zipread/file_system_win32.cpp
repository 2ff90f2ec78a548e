#include <windows.h>

#include <cstdio>

#include "archive/os/win32_boundary.h"
#include "tools/zipread/file_system.h"

namespace zipread {

PathKind KindOfPath(const std::string& path) {
  const std::wstring wide = za::WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Symbolic links and junctions alike.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return folder ? PathKind::LinkToFolder : PathKind::LinkToOther;
  return folder ? PathKind::Folder : PathKind::File;
}

std::FILE* OpenToRead(const std::string& path) {
  return _wfopen(za::WidePath(path).c_str(), L"rb");
}

}  // namespace zipread
