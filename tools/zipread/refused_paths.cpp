#include "tools/zipread/refused_paths.h"

#include <string_view>

#include "archive/os/files.h"
#include "archive/os/path_confinement.h"
#include "tools/zipread/file_system.h"

namespace zipread {
std::string RefusedNameCause(const std::u16string& name) {
  const std::string_view reason = za::UnconfinedReason(name);
  return reason.empty() ? std::string() : "refused: " + std::string(reason);
}

std::string ObstacleCause(const std::string& outputFolder, const std::u16string& name,
                          bool folderItem, bool createDirs) {
  const std::string relative = za::NativePath(createDirs ? name : za::FileNamePartOf(name));
  std::string path = outputFolder.empty() ? "." : outputFolder;
  std::string shown;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string component = relative.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    path += "/" + component;
    shown += (shown.empty() ? "" : "/") + component;
    const bool needsFolder = folderItem || start <= relative.size();
    const PathKind kind = KindOfPath(path);
    if (kind == PathKind::Missing) return {};
    // A link in the file's own place is replaced, not followed; one that
    // leads to a folder is in the way all the same.
    if (kind == PathKind::LinkToFolder || (kind == PathKind::LinkToOther && needsFolder))
      return "a symbolic link is in the way: " + shown;
    if (needsFolder && kind == PathKind::File) return "a file is in the way: " + shown;
    if (!needsFolder && kind == PathKind::Folder) return "a folder is in the way: " + shown;
  }
  return {};
}

std::string OutputFolderObstacle(const std::string& folder) {
#ifdef _WIN32
  constexpr char kSeparators[] = "/\\";
#else
  constexpr char kSeparators[] = "/";
#endif
  std::string path = folder;
  for (;;) {
    const PathKind kind = KindOfPath(path);
    if (kind == PathKind::Folder || kind == PathKind::LinkToFolder) return {};
    if (kind != PathKind::Missing)
      return path == folder ? "cannot extract into it: it is not a folder"
                            : "cannot extract into it: " + path + " is not a folder";
    // Up to the folder above, without the separators that end it.
    const size_t cut = path.find_last_of(kSeparators);
    if (cut == std::string::npos) return {};
    path.erase(path.find_last_not_of(kSeparators, cut) + 1);
    if (path.empty()) return {};
  }
}

}  // namespace zipread
