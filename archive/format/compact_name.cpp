/*
 * Stores and frees the two forms of TCompactName: a short name packed into the object's own four
 * units, or a longer one in a heap block that starts with a 32-bit length.
 */
#include "archive/format/compact_name.h"

#include <cstring>

namespace za {

static_assert(sizeof(TCompactName) == 8);

// A block is its length in two units, then the name.
constexpr size_t kLengthUnits = 2;

char16_t* TCompactName::Block() const {
  char16_t* block = nullptr;
  std::memcpy(&block, units_, sizeof block);
  return block;
}

std::u16string_view TCompactName::View() const {
  // In place, the first unit holds the length shifted left by one above the tag bit: a two-unit
  // name stores 5, and 5 >> 1 gives 2.
  if (InPlace()) return std::u16string_view(units_ + 1, units_[0] >> 1);
  const char16_t* block = Block();
  uint32_t length = 0;
  std::memcpy(&length, block, sizeof length);
  return std::u16string_view(block + kLengthUnits, length);
}

void TCompactName::Assign(std::u16string_view s) {
  if (s.size() <= kInPlaceUnits) {
    units_[0] = static_cast<char16_t>(s.size() << 1 | kInPlace);
    std::copy(s.begin(), s.end(), units_ + 1);
    std::fill(units_ + 1 + s.size(), std::end(units_), u'\0');
    return;
  }
  char16_t* block = new char16_t[kLengthUnits + s.size()];
  const auto length = static_cast<uint32_t>(s.size());
  std::memcpy(block, &length, sizeof length);
  std::copy(s.begin(), s.end(), block + kLengthUnits);
  std::memcpy(units_, &block, sizeof block);
}

void TCompactName::Release() {
  if (!InPlace()) delete[] Block();
  Clear();
}

TCompactName& TCompactName::operator=(std::u16string_view s) {
  // s may be a view of this name.
  TCompactName made(s);
  // The new name is built before Release, so a view into this name's own block is still readable
  // while it is copied.
  Release();
  Take(made);
  return *this;
}

}  // namespace za
