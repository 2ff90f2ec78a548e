// Releases ordered by their names, byte by byte, a name before any longer one it begins.
#include "updater/common/release_order.h"

#include <algorithm>

namespace tervane {

int compareReleases(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool isNewerRelease(std::string_view available, std::string_view current) {
  return compareReleases(available, current) > 0;
}

}  // namespace tervane
