#include "archive/os/case_mapping.h"

#include <array>
#include <cstdint>

namespace za {
namespace {

struct CasePair {
  char16_t upper;
  char16_t lower;
};

constexpr CasePair kLowerCasePairs[] = {
#include "archive/os/case_mapping_table.inc"
};

// One entry per code unit, so mapping a unit is a single load.
const std::array<char16_t, 0x10000>& LowerCaseTable() {
  static const auto* table = [] {
    auto* t = new std::array<char16_t, 0x10000>;
    for (uint32_t u = 0; u < t->size(); ++u) (*t)[u] = static_cast<char16_t>(u);
    for (const CasePair& p : kLowerCasePairs) (*t)[p.upper] = p.lower;
    return t;
  }();
  return *table;
}

}  // namespace

char16_t LowerCaseUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit;
  return LowerCaseTable()[unit];
}

std::u16string LowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = LowerCaseUnit(c);
  return out;
}

}  // namespace za
