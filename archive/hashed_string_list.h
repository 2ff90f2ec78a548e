#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/string_hash.h"

namespace za {

// A list of UTF-16 strings with a hash table from the lower-cased string to
// its position. The table is built on the first lookup and rebuilt, larger,
// when the list outgrows five entries per bucket.
class TZAHashedStringList {
 public:
  // The smallest table: lists shorter than this still get this many buckets.
  static constexpr uint32_t kMinimumBuckets = 1000;
  // Average chain length above which the table is dropped and rebuilt.
  static constexpr uint32_t kMaximumLoad = 5;

  int32_t Add(const std::u16string& s);
  // Position of s, ignoring case; the position entered last among equals; -1.
  int32_t IndexOf(const std::u16string& s);
  // Replaces the string at position k (0 <= k < Count()).
  void Put(int32_t k, const std::u16string& s);
  // Removes position k (0 <= k < Count()); later positions move down.
  void Delete(int32_t k);
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(strings_.size()); }
  const std::u16string& operator[](int32_t k) const { return strings_[k]; }
  // For tests: the current table's bucket count, 0 when none exists.
  uint32_t BucketCount() const { return hash_ ? hash_->BucketCount() : 0; }
  bool TableCurrent() const { return current_; }

 private:
  void MakeTableCurrent();

  std::vector<std::u16string> strings_;
  std::unique_ptr<TZAStringHash> hash_;
  bool current_ = true;
};

}  // namespace za
