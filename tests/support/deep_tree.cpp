#include "tests/support/deep_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace za::test {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Removes the entries of an open folder that are not folders; answers the
// name of one folder inside it, or an empty name when there is none.
std::string RemoveFilesAndFindFolder(int folder) {
  DIR* listing = ::fdopendir(::dup(folder));
  if (listing == nullptr) return {};
  std::string subfolder;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode))
      ::unlinkat(folder, name.c_str(), 0);
    else if (subfolder.empty())
      subfolder = name;
  }
  ::closedir(listing);
  return subfolder;
}

}  // namespace

std::string ReadFileBelow(const std::filesystem::path& root, const std::string& relative) {
  int folder = ::open(root.c_str(), kFolderFlags);
  size_t start = 0;
  for (size_t slash; folder >= 0 && (slash = relative.find('/', start)) != std::string::npos;
       start = slash + 1) {
    const int next = ::openat(folder, relative.substr(start, slash - start).c_str(), kFolderFlags);
    ::close(folder);
    folder = next;
  }
  if (folder < 0) return {};
  const int file = ::openat(folder, relative.substr(start).c_str(), O_RDONLY | O_CLOEXEC);
  ::close(folder);
  if (file < 0) return {};
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(file);
  return text;
}

// Goes down to a folder that holds no folder, empties it, goes back up
// through ".." and removes it, and so on: one descriptor open at a time and
// the names of the way down kept, so memory follows the depth.
bool RemoveDeepTree(const std::filesystem::path& root) {
  int folder = ::open(root.c_str(), kFolderFlags);
  if (folder < 0) return false;
  std::vector<std::string> wayDown;
  for (;;) {
    ::fchmod(folder, S_IRWXU);  // tests make read-only folders too
    const std::string subfolder = RemoveFilesAndFindFolder(folder);
    if (!subfolder.empty()) {
      const int next = ::openat(folder, subfolder.c_str(), kFolderFlags);
      if (next < 0) break;
      ::close(folder);
      folder = next;
      wayDown.push_back(subfolder);
      continue;
    }
    if (wayDown.empty()) break;
    const int parent = ::openat(folder, "..", kFolderFlags);
    ::close(folder);
    folder = parent;
    if (folder < 0 || ::unlinkat(folder, wayDown.back().c_str(), AT_REMOVEDIR) != 0) break;
    wayDown.pop_back();
  }
  if (folder >= 0) ::close(folder);
  return wayDown.empty() && ::rmdir(root.c_str()) == 0;
}

}  // namespace za::test
