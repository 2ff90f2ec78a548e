#include <windows.h>

#include <vector>

#include "archive/os/folders.h"
#include "archive/os/win32_boundary.h"

namespace za {
namespace {

constexpr char kSeparators[] = "/\\";

DWORD AttributesAt(const std::string& path) {
  const std::wstring wide = WidePath(path);
  return wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
}

// Whether a link (a symbolic link or junction) leads to a folder: the
// attributes of what it leads to, the link followed.
bool LeadsToFolder(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  const HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder = ::GetFileInformationByHandle(file, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ::CloseHandle(file);
  return folder;
}

}  // namespace

std::string CurrentFolder() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return {};
  folder.resize(length);
  return Utf8FromWide(folder);
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesAt(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return LeadsToFolder(path);
  return attributes & FILE_ATTRIBUTE_DIRECTORY;
}

bool FileEntryExists(const std::string& path) {
  return EntryKindFollowingFolderLinks(path) == TEntryKind::FileEntry;
}

// A link to a folder carries the folder attribute itself, so the entry's own
// attributes mostly tell; a file link is followed to see where it leads.
TEntryKind EntryKindFollowingFolderLinks(const std::string& path) {
  const DWORD attributes = AttributesAt(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return TEntryKind::None;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TEntryKind::Folder;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && LeadsToFolder(path)) return TEntryKind::Folder;
  return TEntryKind::FileEntry;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = path;
  while (folder.size() > 1 && folder.find_last_of(kSeparators) == folder.size() - 1)
    folder.pop_back();
  // Up to the deepest folder that exists, then down making the missing ones.
  std::vector<size_t> missingEnds;  // deepest first
  for (size_t end = folder.size(); !FolderExists(folder.substr(0, end));) {
    missingEnds.push_back(end);
    const size_t separator = folder.find_last_of(kSeparators, end - 1);
    if (separator == std::string::npos || separator == 0) break;
    end = separator;
  }
  for (auto end = missingEnds.rbegin(); end != missingEnds.rend(); ++end) {
    const std::string missing = folder.substr(0, *end);
    const std::wstring wide = WidePath(missing);
    if (wide.empty()) return false;
    if (!::CreateDirectoryW(wide.c_str(), nullptr) &&
        !(::GetLastError() == ERROR_ALREADY_EXISTS && FolderExists(missing))) {
      SetErrnoFromLastError();
      return false;
    }
  }
  return true;
}

}  // namespace za
