#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace za {

// A chained hash table from UTF-16 strings to positions. The newest entry of
// a key is found first. Keys are compared exactly (callers fold case).
//
// An archive's directory puts one entry per item here, so entries are kept
// compact: the chains are indices into one array, and the keys' code units
// lie back to back in one buffer, instead of a node and a string per entry.
// A table given the key of each value keeps no keys at all and asks for them
// when it compares. A removed entry's room is taken back only by Clear.
class TZAStringHash {
 public:
  // The key of a value, valid until the next call.
  using TKeyOfValue = std::function<std::u16string_view(int32_t value)>;

  // expectedEntries only sizes the first allocation.
  explicit TZAStringHash(uint32_t bucketCount, TKeyOfValue keyOfValue = nullptr,
                         size_t expectedEntries = 0);

  void Add(std::u16string_view key, int32_t value);
  // The value of the newest entry of key, or -1.
  int32_t Find(std::u16string_view key) const;
  // Unlinks the newest entry of key; nothing when absent.
  void Remove(std::u16string_view key);
  // Unlinks the entry of key with this value: of equal keys, the one that
  // belongs to it. Nothing when absent.
  void Remove(std::u16string_view key, int32_t value);
  void Clear();
  uint32_t BucketCount() const { return static_cast<uint32_t>(heads_.size()); }

  // A hash of the key's code units, seeded once per process: names are
  // chosen by whoever made the archive, and a fixed hash lets them put every
  // name into one chain, which makes reading a directory quadratic.
  static uint32_t HashOf(std::u16string_view key);

 private:
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  struct Entry {
    uint32_t hash;
    uint32_t next;
    int32_t value;
  };
  struct KeySpan {
    size_t start;
    size_t length;
  };
  bool Matches(uint32_t entry, std::u16string_view key, uint32_t hash) const;

  TKeyOfValue keyOfValue_;
  std::vector<uint32_t> heads_;
  std::vector<Entry> entries_;
  std::vector<KeySpan> keySpans_;  // at the entries' positions, when keys are kept
  std::u16string keys_;
};

}  // namespace za
