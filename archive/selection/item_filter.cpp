#include "archive/selection/item_filter.h"

#include <algorithm>

#include "archive/os/case_mapping.h"
#include "archive/selection/wildcard.h"

namespace za {
namespace {

bool IsSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

std::u16string_view WithoutTrailingSeparator(std::u16string_view name) {
  if (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
  return name;
}

bool IsAsciiLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

}  // namespace

bool PassesAttributeTest(uint32_t itemAttributes, uint32_t searchAttributes) {
  return (~searchAttributes & kSearchedAttributeBits & itemAttributes) == 0;
}

std::u16string_view DrivePart(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':' && IsAsciiLetter(path[0])) return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    // "\\server\share": up to, not including, the backslash after the share.
    int backslashesSeen = 0;
    for (size_t i = 2; i < path.size(); ++i) {
      if (path[i] == u'\\' && ++backslashesSeen == 2) return path.substr(0, i);
    }
    return path;
  }
  return {};
}

std::u16string NormaliseSearchMask(std::u16string_view mask, bool keepDrive) {
  if (!keepDrive) mask.remove_prefix(DrivePart(mask).size());
  std::u16string normalised(mask);
  std::replace(normalised.begin(), normalised.end(), u'\\', u'/');
  return normalised;
}

size_t NamePartStart(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\:");
  return last == std::u16string_view::npos ? 0 : last + 1;
}

std::u16string WithBackslashes(std::u16string_view name) {
  std::u16string converted(name);
  std::replace(converted.begin(), converted.end(), u'/', u'\\');
  return converted;
}

bool PassesNameTest(std::u16string_view itemName, std::u16string_view mask,
                    std::u16string_view excludeMask) {
  const std::u16string_view name = WithoutTrailingSeparator(itemName);
  bool matched = MatchesMask(name, mask);
  if (!matched) {
    const std::u16string backslashed = WithBackslashes(name);
    matched =
        MatchesMask(std::u16string_view(backslashed).substr(NamePartStart(backslashed)), mask);
  }
  return matched && !MatchesMask(name, excludeMask);
}

std::u16string SearchFolderOf(std::u16string_view nameOrMask) {
  const std::u16string backslashed = WithBackslashes(WithoutTrailingSeparator(nameOrMask));
  return LowerCase(std::u16string_view(backslashed).substr(0, NamePartStart(backslashed)));
}

}  // namespace za
