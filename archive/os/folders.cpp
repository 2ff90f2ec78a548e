#include "archive/os/folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace za {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask

}  // namespace

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileEntryExists(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && FolderExists(path));
}

TEntryKind EntryKindAt(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return TEntryKind::None;
  if (S_ISDIR(st.st_mode)) return TEntryKind::Folder;
  if (S_ISLNK(st.st_mode) && FolderExists(path)) return TEntryKind::Folder;
  return TEntryKind::FileEntry;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (FolderExists(folder)) return true;
  const size_t lastSeparator = folder.find_last_of('/');
  if (lastSeparator != std::string::npos && lastSeparator > 0 &&
      !ForceDirectories(folder.substr(0, lastSeparator)))
    return false;
  if (::mkdir(folder.c_str(), kNewFolderMode) == 0) return true;
  return errno == EEXIST && FolderExists(folder);
}

}  // namespace za
