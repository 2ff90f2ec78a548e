#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "archive/os/folders.h"

namespace za {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask

}  // namespace

std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileEntryExists(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && FolderExists(path));
}

TEntryKind EntryKindFollowingFolderLinks(const std::string& path) {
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
  // Up to the deepest folder that exists, then down making the missing ones,
  // holding one parent's path at a time whatever the depth.
  std::vector<size_t> missingEnds;  // deepest first
  for (size_t end = folder.size(); !FolderExists(folder.substr(0, end));) {
    missingEnds.push_back(end);
    const size_t separator = folder.rfind('/', end - 1);
    if (separator == std::string::npos || separator == 0) break;
    end = separator;
  }
  for (auto end = missingEnds.rbegin(); end != missingEnds.rend(); ++end) {
    const std::string missing = folder.substr(0, *end);
    if (::mkdir(missing.c_str(), kNewFolderMode) != 0 &&
        !(errno == EEXIST && FolderExists(missing)))
      return false;
  }
  return true;
}

}  // namespace za
