#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/format/string_hash.h"

namespace za {

// A list of UTF-16 strings with a hash table from the lower-cased string to
// its position. The table is built on the first lookup and rebuilt, larger,
// when the list outgrows five entries per bucket.
//
// The strings are kept back to back in one buffer (a directory adds one per
// item); a replaced string's room is taken back only by Clear. The table
// keeps no copies: it folds a position's string when it compares.
//
// The empty string is looked up without the table while the list knows the
// last position holding it: a directory looks up each new item's name, empty
// until then, and so needs no table while it is read.
class TZAHashedStringList {
 public:
  // The smallest table: lists shorter than this still get this many buckets.
  static constexpr uint32_t kMinimumBuckets = 1000;
  // Average chain length above which the table is dropped and rebuilt.
  static constexpr uint32_t kMaximumLoad = 5;

  TZAHashedStringList() = default;
  // The table asks the list for its keys, so the list stays where it is.
  TZAHashedStringList(const TZAHashedStringList&) = delete;
  TZAHashedStringList& operator=(const TZAHashedStringList&) = delete;

  int32_t Add(std::u16string_view s);
  // Position of s, ignoring case; the position entered last among equals; -1.
  int32_t IndexOf(std::u16string_view s);
  // Replaces the string at position k (0 <= k < Count()).
  void Put(int32_t k, std::u16string_view s);
  // Removes position k (0 <= k < Count()); later positions move down.
  void Delete(int32_t k);
  void Clear();
  // Makes room for this many strings of this many code units in all, so a
  // list filled to a known size is not copied as it grows.
  void Reserve(size_t strings, size_t units);

  int32_t Count() const { return static_cast<int32_t>(spans_.size()); }
  std::u16string operator[](int32_t k) const { return std::u16string(At(k)); }
  // For tests: the current table's bucket count, 0 when none exists.
  uint32_t BucketCount() const { return hash_ ? hash_->BucketCount() : 0; }
  bool TableCurrent() const { return current_; }

 private:
  // 8 bytes a string: a name is at most 65,535 units long, and the buffer
  // could not hold 2^40 units.
  struct Span {
    uint64_t start : 40;
    uint64_t length : 24;
  };
  static constexpr uint64_t kLongestString = (uint64_t{1} << 24) - 1;
  // The span of s appended at the end of the buffer; std::length_error when
  // s is longer than a span can say.
  Span Append(std::u16string_view s);
  std::u16string_view At(int32_t k) const {
    return std::u16string_view(text_).substr(spans_[k].start, spans_[k].length);
  }
  // s in lower case, in a buffer reused from call to call.
  std::u16string_view Folded(std::u16string_view s);
  // The string at position k in lower case, for the table's comparisons.
  std::u16string_view FoldedAt(int32_t k);
  void MakeTableCurrent();

  std::u16string text_;
  std::vector<Span> spans_;
  std::u16string folded_;
  std::u16string foldedEntry_;
  std::unique_ptr<TZAStringHash> hash_;
  bool current_ = true;
  // The highest position holding the empty string (-1: none), while known.
  int32_t lastEmpty_ = -1;
  bool lastEmptyKnown_ = true;
};

}  // namespace za
