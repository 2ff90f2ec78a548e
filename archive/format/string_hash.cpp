#include "archive/format/string_hash.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace za {
namespace {

uint64_t ProcessSeed() {
  static const uint64_t seed = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

// The finaliser of SplitMix64: every input bit reaches every output bit.
uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

TZAStringHash::TZAStringHash(uint32_t bucketCount, TKeyOfValue keyOfValue, size_t expectedEntries)
    : keyOfValue_(std::move(keyOfValue)), heads_(bucketCount == 0 ? 1 : bucketCount, kNoEntry) {
  entries_.reserve(expectedEntries);
  if (!keyOfValue_) keySpans_.reserve(expectedEntries);
}

uint32_t TZAStringHash::HashOf(std::u16string_view key) {
  uint64_t h = ProcessSeed() ^ key.size();
  // Four code units go into each round.
  size_t i = 0;
  for (; i + 4 <= key.size(); i += 4) {
    uint64_t units;
    std::memcpy(&units, key.data() + i, sizeof units);
    h = Mix(h ^ units);
  }
  if (i < key.size()) {
    uint64_t units = 0;
    std::memcpy(&units, key.data() + i, (key.size() - i) * sizeof(char16_t));
    h = Mix(h ^ units);
  }
  return static_cast<uint32_t>(h >> 32);
}

bool TZAStringHash::Matches(uint32_t entry, std::u16string_view key, uint32_t hash) const {
  const Entry& e = entries_[entry];
  if (e.hash != hash) return false;
  if (keyOfValue_) return keyOfValue_(e.value) == key;
  const KeySpan& span = keySpans_[entry];
  return std::u16string_view(keys_).substr(span.start, span.length) == key;
}

void TZAStringHash::Add(std::u16string_view key, int32_t value) {
  const uint32_t hash = HashOf(key);
  uint32_t& head = heads_[hash % heads_.size()];
  entries_.push_back(Entry{hash, head, value});
  if (!keyOfValue_) {
    keySpans_.push_back(KeySpan{keys_.size(), key.size()});
    keys_.append(key);
  }
  head = static_cast<uint32_t>(entries_.size() - 1);
}

int32_t TZAStringHash::Find(std::u16string_view key) const {
  const uint32_t hash = HashOf(key);
  for (uint32_t k = heads_[hash % heads_.size()]; k != kNoEntry; k = entries_[k].next)
    if (Matches(k, key, hash)) return entries_[k].value;
  return -1;
}

void TZAStringHash::Remove(std::u16string_view key) {
  const uint32_t hash = HashOf(key);
  uint32_t* link = &heads_[hash % heads_.size()];
  while (*link != kNoEntry && !Matches(*link, key, hash)) link = &entries_[*link].next;
  if (*link != kNoEntry) *link = entries_[*link].next;
}

void TZAStringHash::Remove(std::u16string_view key, int32_t value) {
  const uint32_t hash = HashOf(key);
  uint32_t* link = &heads_[hash % heads_.size()];
  while (*link != kNoEntry && !(entries_[*link].value == value && Matches(*link, key, hash)))
    link = &entries_[*link].next;
  if (*link != kNoEntry) *link = entries_[*link].next;
}

void TZAStringHash::Clear() {
  std::fill(heads_.begin(), heads_.end(), kNoEntry);
  entries_.clear();
  keySpans_.clear();
  keys_.clear();
}

}  // namespace za
