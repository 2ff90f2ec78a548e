#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace za {

// A chained hash table from UTF-16 strings to positions. The newest entry of
// a key is found first. Keys are compared exactly (callers fold case).
class TZAStringHash {
 public:
  explicit TZAStringHash(uint32_t bucketCount);
  ~TZAStringHash();
  TZAStringHash(const TZAStringHash&) = delete;
  TZAStringHash& operator=(const TZAStringHash&) = delete;

  void Add(const std::u16string& key, int32_t value);
  // The value of the newest entry of key, or -1.
  int32_t Find(const std::u16string& key) const;
  // Unlinks the newest entry of key; nothing when absent.
  void Remove(const std::u16string& key);
  void Clear();
  uint32_t BucketCount() const { return static_cast<uint32_t>(buckets_.size()); }

  // A hash of the key's code units, seeded once per process: names are
  // chosen by whoever made the archive, and a fixed hash lets them put every
  // name into one chain, which makes reading a directory quadratic.
  static uint32_t HashOf(const std::u16string& key);

 private:
  struct Entry {
    std::unique_ptr<Entry> Next;
    std::u16string Key;
    int32_t Value;
  };
  uint32_t BucketOf(const std::u16string& key) const;

  std::vector<std::unique_ptr<Entry>> buckets_;
};

}  // namespace za
