// Matches names against masks: the input is split at its first zero byte
// pair into a name and a mask, both read as UTF-16 units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/selection/item_filter.h"
#include "archive/selection/wildcard.h"

namespace {

std::u16string UnitsOf(const uint8_t* data, size_t size) {
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string input = UnitsOf(data, size);
  const size_t split = input.find(u'\0');
  const std::u16string name = input.substr(0, split);
  const std::u16string mask = split == std::u16string::npos ? u"" : input.substr(split + 1);

  bool matched = za::WildcardMatch(name, mask, false);
  matched ^= za::WildcardMatch(name, mask, true);
  matched ^= za::MatchesMask(name, mask);
  // The masks a selection builds from what a user typed.
  const std::u16string searchMask = za::NormaliseSearchMask(mask, false);
  matched ^= za::PassesNameTest(name, searchMask, name);
  matched ^= za::PassesNameTest(name, searchMask, u"");
  (void)matched;
  return 0;
}
