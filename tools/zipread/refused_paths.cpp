#include "tools/zipread/refused_paths.h"

#include <sys/stat.h>

#include <string_view>

#include "archive/os/files.h"
#include "archive/os/path_confinement.h"

namespace zipread {
namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool IsAsciiLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool HasParentComponent(std::u16string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string RefusedNameCause(const std::u16string& name) {
  if (za::IsConfinedPath(name)) return {};
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == u':')
    return "refused: its name starts with a drive letter";
  if (!name.empty() && IsSeparator(name[0])) return "refused: its name is an absolute path";
  if (HasParentComponent(name)) return "refused: its name leads out of the output folder";
  if (name.find(u':') != std::u16string::npos) return "refused: its name holds a colon";
  return "refused: its name holds an empty folder name";
}

std::string ObstacleCause(const std::string& outputFolder, const std::u16string& name,
                          bool folderItem, bool createDirs) {
  const std::string relative = za::NativePath(createDirs ? name : za::NamePartOf(name));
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
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) {
      // A link in the file's own place is replaced, not followed; one that
      // leads to a folder is in the way all the same.
      struct stat target;
      if (needsFolder || (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
        return "a symbolic link is in the way: " + shown;
    } else if (needsFolder && !S_ISDIR(st.st_mode)) {
      return "a file is in the way: " + shown;
    } else if (!needsFolder && S_ISDIR(st.st_mode)) {
      return "a folder is in the way: " + shown;
    }
  }
  return {};
}

}  // namespace zipread
