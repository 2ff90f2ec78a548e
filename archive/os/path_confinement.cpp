#include "archive/os/path_confinement.h"

namespace za {
namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

bool IsConfinedPath(std::u16string_view relativePath) {
  if (relativePath.find(u':') != std::u16string_view::npos) return false;
  if (!relativePath.empty() && IsSeparator(relativePath.front())) return false;
  size_t start = 0;
  while (start <= relativePath.size()) {
    size_t end = start;
    while (end < relativePath.size() && !IsSeparator(relativePath[end])) ++end;
    const std::u16string_view component = relativePath.substr(start, end - start);
    if (component == u"..") return false;
    const bool last = end >= relativePath.size();
    // An empty component is fine only at the very end: "sub/" is a folder.
    if (component.empty() && !last && start > 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace za
