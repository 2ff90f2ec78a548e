#include "archive/string_hash.h"

namespace za {

TZAStringHash::TZAStringHash(uint32_t bucketCount) : buckets_(bucketCount == 0 ? 1 : bucketCount) {}

TZAStringHash::~TZAStringHash() { Clear(); }

uint32_t TZAStringHash::HashOf(const std::u16string& key) {
  uint32_t h = 0;
  for (const char16_t unit : key) h = ((h << 2) | (h >> 30)) ^ unit;
  return h;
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
