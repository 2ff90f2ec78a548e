#include "archive/string_hash.h"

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

TZAStringHash::TZAStringHash(uint32_t bucketCount) : buckets_(bucketCount == 0 ? 1 : bucketCount) {}

TZAStringHash::~TZAStringHash() { Clear(); }

uint32_t TZAStringHash::HashOf(const std::u16string& key) {
  uint64_t h = ProcessSeed() ^ key.size();
  for (const char16_t unit : key) h = Mix(h ^ unit);
  return static_cast<uint32_t>(h >> 32);
}

uint32_t TZAStringHash::BucketOf(const std::u16string& key) const {
  return HashOf(key) % static_cast<uint32_t>(buckets_.size());
}

void TZAStringHash::Add(const std::u16string& key, int32_t value) {
  auto& head = buckets_[BucketOf(key)];
  auto entry = std::make_unique<Entry>();
  entry->Key = key;
  entry->Value = value;
  entry->Next = std::move(head);
  head = std::move(entry);
}

int32_t TZAStringHash::Find(const std::u16string& key) const {
  for (const Entry* e = buckets_[BucketOf(key)].get(); e; e = e->Next.get())
    if (e->Key == key) return e->Value;
  return -1;
}

void TZAStringHash::Remove(const std::u16string& key) {
  std::unique_ptr<Entry>* link = &buckets_[BucketOf(key)];
  while (*link) {
    if ((*link)->Key == key) {
      *link = std::move((*link)->Next);
      return;
    }
    link = &(*link)->Next;
  }
}

void TZAStringHash::Clear() {
  // Unlinks chains iteratively: a long chain must not recurse in destructors.
  for (auto& head : buckets_)
    while (head) head = std::move(head->Next);
}

}  // namespace za
