#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace za {

// An item's name in 8 bytes: a name of up to three UTF-16 units is held in
// place, a longer one in a block of its own (its length, then its units).
// A std::u16string takes 32 bytes even when empty, and a directory rebuilt
// from a file of tiny local headers holds a name for every 31 bytes of the
// file. Reads see a std::u16string_view; the std::u16string-like members
// below are the ones the reader uses.
class TCompactName {
 public:
  TCompactName() = default;
  TCompactName(std::u16string_view s) { Assign(s); }
  TCompactName(const std::u16string& s) : TCompactName(std::u16string_view(s)) {}
  TCompactName(const char16_t* s) : TCompactName(std::u16string_view(s)) {}
  TCompactName(const TCompactName& other) : TCompactName(other.View()) {}
  TCompactName(TCompactName&& other) noexcept { Take(other); }
  ~TCompactName() { Release(); }

  TCompactName& operator=(const TCompactName& other) {
    if (this != &other) *this = other.View();
    return *this;
  }
  TCompactName& operator=(TCompactName&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  TCompactName& operator=(std::u16string_view s);
  TCompactName& operator=(const std::u16string& s) { return *this = std::u16string_view(s); }
  TCompactName& operator=(const char16_t* s) { return *this = std::u16string_view(s); }

  std::u16string_view View() const;
  operator std::u16string_view() const { return View(); }
  std::u16string Str() const { return std::u16string(View()); }

  bool empty() const { return size() == 0; }
  size_t size() const { return View().size(); }
  char16_t back() const { return View().back(); }
  char16_t operator[](size_t k) const { return View()[k]; }

  friend bool operator==(const TCompactName& a, const TCompactName& b) {
    return a.View() == b.View();
  }
  friend bool operator==(const TCompactName& a, std::u16string_view b) { return a.View() == b; }
  friend bool operator==(const TCompactName& a, const std::u16string& b) { return a.View() == b; }
  friend bool operator==(const TCompactName& a, const char16_t* b) {
    return a.View() == std::u16string_view(b);
  }

 private:
  static_assert(std::endian::native == std::endian::little,
                "the in-place tag lies in the lowest byte");
  // The lowest bit of the first unit tells the two forms apart: in place it
  // is set, the unit's next bits hold the length and the other three units
  // the name; else the four units hold the block's address, which is even.
  static constexpr char16_t kInPlace = 1;
  static constexpr size_t kInPlaceUnits = 3;

  void Assign(std::u16string_view s);
  void Release();
  // Takes other's units and leaves it empty.
  void Take(TCompactName& other) {
    std::copy(std::begin(other.units_), std::end(other.units_), units_);
    other.Clear();
  }
  void Clear() { units_[0] = kInPlace; }
  bool InPlace() const { return (units_[0] & kInPlace) != 0; }
  char16_t* Block() const;

  alignas(8) char16_t units_[4] = {kInPlace, 0, 0, 0};
};

}  // namespace za
