#include "archive/os/path_confinement.h"

#include "archive/selection/item_filter.h"

namespace za {
namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

std::string_view UnconfinedReason(std::u16string_view relativePath) {
  if (!relativePath.empty() && IsSeparator(relativePath.front()))
    return "its name is an absolute path";
  if (!DrivePart(relativePath).empty()) return "its name starts with a drive letter";
  // The system would take the name as ending there and make another file.
  if (relativePath.find(u'\0') != std::u16string_view::npos)
    return "its name holds a zero character";
  size_t start = 0;
  while (start <= relativePath.size()) {
    size_t end = start;
    while (end < relativePath.size() && !IsSeparator(relativePath[end])) ++end;
    const std::u16string_view component = relativePath.substr(start, end - start);
    if (component == u"..") return "its name leads out of the output folder";
    const bool last = end >= relativePath.size();
    // An empty component is fine only at the very end: "sub/" is a folder.
    if (component.empty() && !last && start > 0) return "its name holds an empty folder name";
    start = end + 1;
  }
  return {};
}

bool IsConfinedPath(std::u16string_view relativePath) {
  return UnconfinedReason(relativePath).empty();
}

namespace {

size_t FileNameStart(const std::u16string& name) {
  const size_t last = name.find_last_of(u"\\/");
  return last == std::u16string::npos ? 0 : last + 1;
}

}  // namespace

std::u16string FolderPartOf(const std::u16string& name) {
  return name.substr(0, FileNameStart(name));
}

std::u16string FileNamePartOf(const std::u16string& name) {
  return name.substr(FileNameStart(name));
}

}  // namespace za
