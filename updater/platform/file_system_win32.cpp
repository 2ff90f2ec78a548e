// The swap's file operations on Windows: wide paths, MoveFileExW, reparse points never followed.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "updater/platform/file_system.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// Both flags together: the move may overwrite an existing destination, and MOVEFILE_WRITE_THROUGH
// makes MoveFileExW return only once the move has been flushed to disk.
constexpr DWORD kReplacingMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// The volume and file of an existing entry, a link's own when it is one.
bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Only attributes are asked for, and every kind of sharing is allowed, so the open does not
  // clash with other holders of the entry. BACKUP_SEMANTICS lets folders be opened.
  // OPEN_REPARSE_POINT opens a link itself rather than its target.
  const HANDLE handle =
      CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // `info` holds meaningful data only when this returns true; the handle is closed on both paths.
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

EntryKind entryKindAt(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  // Only "not found" and "path not found" mean absent. Any other failure, such as access denied,
  // is Other, so an entry that cannot be examined is never mistaken for a free name.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::None
                                                                          : EntryKind::Other;
  }
  // Tested before the folder bit because a junction carries both attributes; it must come out as
  // Link so callers never descend into it.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
  return EntryKind::File;
}

bool renameToFree(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` already exists.
  return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool renameReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), kReplacingMove) != 0;
}

bool removeFile(const std::string& path) {
  const std::wstring wide = widePath(path);
  // DeleteFileW refuses read-only files. A second try is made only for such a file, after its
  // read-only flag is cleared.
  if (DeleteFileW(wide.c_str())) return true;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Folders, links and entries that cannot be read are left as they are, with the first failure's
  // error.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  if (!SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
  if (DeleteFileW(wide.c_str())) return true;
  // The attributes are put back, but the delete's error is kept so lastFileError reports it and
  // not the restore.
  const DWORD error = GetLastError();
  SetFileAttributesW(wide.c_str(), attributes);
  SetLastError(error);
  return false;
}

bool removeEmptyFolder(const std::string& path) {
  // RemoveDirectoryW fails unless the folder is empty.
  return RemoveDirectoryW(widePath(path).c_str()) != 0;
}

// Written out here because mingw's C++ library follows junctions in
// std::filesystem::remove_all. A junction or a folder's symbolic link is
// removed with RemoveDirectoryW, which takes the link and not its target.
bool removeTree(const std::string& path) {
  // Only a real folder is walked. A link, even one to a folder, skips this and is removed itself
  // below.
  if (entryKindAt(path) == EntryKind::Folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(widePath(path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        // Failures of single children are ignored here. Removing the folder afterwards fails if
        // anything remained, so that failure is the result.
        if (name != L"." && name != L"..") removeTree(path + "\\" + utf8FromWide(name));
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
  }
  const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  // An entry that cannot be examined counts as removed only when it is truly absent, so removing a
  // missing tree succeeds.
  if (attributes == INVALID_FILE_ATTRIBUTES) return entryKindAt(path) == EntryKind::None;
  // Junctions and folder links carry the folder bit too, so they reach RemoveDirectoryW, which
  // takes the link and not its target.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return removeEmptyFolder(path);
  return removeFile(path);
}

bool makeFolderLike(const std::string& path, const std::string& model) {
  // Nothing is copied from the model; it only has to be a real folder. CreateDirectoryW fails when
  // `path` already exists.
  return entryKindAt(model) == EntryKind::Folder &&
         CreateDirectoryW(widePath(path).c_str(), nullptr);
}

bool onSameFileSystem(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a, b;
  // Both entries must open; if either is missing the answer is false.
  return identify(first, a) && identify(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber;
}

namespace {

// On Windows the operations below a root go by path, after a look at each
// folder on the way: a link there (a reparse point) stops them.
std::string pathBelow(const std::string& root, const std::string& relative) {
  // For example, root "C:\app" and relative "bin/x.dll" give "C:\app\bin\x.dll". An empty root
  // leaves the path relative.
  std::string path = root;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  for (char c : relative) path += c == '/' ? '\\' : c;
  return path;
}

bool crossesLink(const std::string& root, const std::string& relative) {
  // Each prefix ending before a '/' is checked, but the root and the last part are not. For
  // "a/b/c", "a" and "a/b" are checked. A missing prefix passes, and the operation itself then
  // fails.
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    const EntryKind kind = entryKindAt(pathBelow(root, relative.substr(0, slash)));
    if (kind != EntryKind::Folder && kind != EntryKind::None) return true;
  }
  return false;
}

}  // namespace

EntryKind entryKindBelow(const std::string& root, const std::string& relative) {
  // A link as the last part is reported as Link; a link on the way there gives Other.
  return crossesLink(root, relative) ? EntryKind::Other : entryKindAt(pathBelow(root, relative));
}

bool renameBelow(const std::string& fromRoot, const std::string& from, const std::string& toRoot,
                 const std::string& to, bool replacing) {
  if (crossesLink(fromRoot, from) || crossesLink(toRoot, to)) return false;
  return replacing ? renameReplacing(pathBelow(fromRoot, from), pathBelow(toRoot, to))
                   : renameToFree(pathBelow(fromRoot, from), pathBelow(toRoot, to));
}

bool namesBelow(const std::string& root, const std::string& relative,
                std::vector<std::string>& names) {
  if (entryKindBelow(root, relative) != EntryKind::Folder) return false;
  std::string pattern = pathBelow(root, relative);
  // A trailing separator is added only when missing, so the search pattern ends in "\*".
  if (pattern.back() != '\\') pattern += '\\';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(widePath(pattern + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  // Cleared only once the search has opened, so a failure here leaves `names` as it was.
  names.clear();
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8FromWide(name));
  } while (FindNextFileW(search, &found));
  // The loop stops whenever FindNextFileW fails, and only ERROR_NO_MORE_FILES means the listing is
  // complete. The error is saved across FindClose for lastFileError.
  const DWORD error = GetLastError();
  FindClose(search);
  SetLastError(error);
  return error == ERROR_NO_MORE_FILES;
}

bool removeFileBelow(const std::string& root, const std::string& relative) {
  return !crossesLink(root, relative) && removeFile(pathBelow(root, relative));
}

bool removeEmptyFolderBelow(const std::string& root, const std::string& relative) {
  return !crossesLink(root, relative) && removeEmptyFolder(pathBelow(root, relative));
}

bool makeFolderBelow(const std::string& root, const std::string& relative,
                     const std::string& modelRoot, const std::string& model) {
  return !crossesLink(root, relative) && !crossesLink(modelRoot, model) &&
         makeFolderLike(pathBelow(root, relative), pathBelow(modelRoot, model));
}

bool fileIdentityOf(const std::string& path, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  // Folders and links have no file identity here. Only regular entries get one.
  if (!identify(path, info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  // For example, index high 1 and low 2 give 0x100000002.
  identity = {info.dwVolumeSerialNumber,
              (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

std::string lastFileError() {
  // Must be called straight after the failing call, before anything else resets the thread's last
  // error.
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  // Trailing newlines, spaces and the final period of the system message are stripped. When no
  // text is found, the number is used, as in "Win32 error 5".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  return message.empty() ? "Win32 error " + std::to_string(error) : utf8FromWide(message);
}

void endProcessAbruptly() {
  TerminateProcess(GetCurrentProcess(), 137);
  // Reached only if TerminateProcess returns; it ends the process with the same code.
  std::_Exit(137);
}

}  // namespace tervane
