#include "archive/selection/wildcard.h"

#include <string>

#include "archive/os/case_mapping.h"

namespace za {
namespace {

constexpr char16_t kAnyRun = u'*';
constexpr char16_t kAnyUnit = u'?';
constexpr std::u16string_view kEveryName = u"*.*";

bool UnitsEqual(char16_t a, char16_t b, bool ignoreCase) {
  return a == b || (ignoreCase && LowerCaseUnit(a) == LowerCaseUnit(b));
}

bool IsPathDelimiter(char16_t unit) { return unit == u'\\' || unit == u':'; }

// The text from the last dot, when no path delimiter follows that dot.
std::u16string_view ExtensionOf(std::u16string_view name) {
  for (size_t i = name.size(); i-- > 0;) {
    if (IsPathDelimiter(name[i])) return {};
    if (name[i] == u'.') return name.substr(i);
  }
  return {};
}

}  // namespace

bool WildcardMatch(std::u16string_view name, std::u16string_view mask, bool ignoreCase) {
  if (mask == kEveryName) return true;
  // Backtracking to the last "*" only: trying every split of every star gives
  // the same answer for masks of "*" and "?", without exponential time.
  size_t n = 0, m = 0;
  size_t starMask = std::u16string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == kAnyRun) {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() &&
               (mask[m] == kAnyUnit || UnitsEqual(mask[m], name[n], ignoreCase))) {
      ++m;
      ++n;
    } else if (starMask != std::u16string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == kAnyRun) ++m;
  return m == mask.size();
}

bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
  if (mask.empty()) return false;
  std::u16string effectiveMask(mask);
  if (const size_t at = effectiveMask.find(kEveryName); at != std::u16string::npos)
    effectiveMask.replace(at, kEveryName.size(), 1, kAnyRun);
  const bool wantsNoExtension = mask.back() == u'.';
  if (wantsNoExtension) effectiveMask.pop_back();
  std::u16string_view testedName = name;
  if (!testedName.empty() && testedName.back() == u'.') testedName.remove_suffix(1);
  if (!WildcardMatch(testedName, effectiveMask, true)) return false;
  if (!wantsNoExtension) return true;
  const std::u16string_view extension = ExtensionOf(name);
  return extension.empty() || extension == u".";
}

}  // namespace za
