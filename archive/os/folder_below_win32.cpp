// The folder walk on Windows: each component is opened by its full path
// with a handle that lets nobody rename or remove it, so the path stays
// bound to the folders checked until the object ends.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "archive/os/folder_below.h"
#include "archive/os/folders.h"
#include "archive/os/win32_boundary.h"

namespace za {
namespace {

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Others may read and write in a held folder; without FILE_SHARE_DELETE
// they can neither rename nor remove it.
constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE OpenFolderAt(const std::string& path, DWORD flags) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(wide.c_str(), kFolderAccess, kHeldSharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

std::string LastErrorText() {
  SetErrnoFromLastError();
  return std::strerror(errno);
}

// What keeps an opened entry from serving as a folder on the way; empty
// when nothing does.
std::string RefusalOf(HANDLE entry, const std::string& name, bool linkAllowed) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(entry, &info)) return name + ": " + LastErrorText();
  if (!linkAllowed && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return name + ": symbolic link in the way";
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return name + ": " + std::strerror(ENOTDIR);
  return {};
}

// Opens the component at path, making it when it is missing. A symbolic
// link or junction is opened as itself, never followed, and refused.
HANDLE OpenComponent(const std::string& path, const std::string& name, std::string& refusal) {
  HANDLE folder = OpenFolderAt(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (folder == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    const std::wstring wide = WidePath(path);
    if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      refusal = name + ": " + LastErrorText();
      return INVALID_HANDLE_VALUE;
    }
    folder = OpenFolderAt(path, FILE_FLAG_OPEN_REPARSE_POINT);
  }
  if (folder == INVALID_HANDLE_VALUE) {
    refusal = name + ": " + LastErrorText();
    return INVALID_HANDLE_VALUE;
  }
  refusal = RefusalOf(folder, name, false);
  if (refusal.empty()) return folder;
  ::CloseHandle(folder);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

TFolderBelow TFolderBelow::Open(const std::string& target, const std::string& relative,
                                std::string& refusal) {
  // The target folder itself is the caller's choice, made when missing, and
  // may be a link.
  std::string path = target.empty() ? "." : target;
  HANDLE top = OpenFolderAt(path, 0);
  if (top == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && ForceDirectories(path))
      top = OpenFolderAt(path, 0);
    else
      ::SetLastError(error);
  }
  if (top == INVALID_HANDLE_VALUE) {
    refusal = target + ": " + LastErrorText();
    return {};
  }
  TFolderBelow opened({top}, {});
  refusal = RefusalOf(top, target, true);
  if (!refusal.empty()) return {};
  if (path.find_last_of("/\\") != path.size() - 1) path += '/';
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    path += name;
    const HANDLE next = OpenComponent(path, name, refusal);
    if (next == INVALID_HANDLE_VALUE) return {};
    opened.held_.push_back(next);
    path += '/';
  }
  opened.path_ = path;
  return opened;
}

}  // namespace za
