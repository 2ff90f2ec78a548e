#include "archive/hashed_string_list.h"

#include <algorithm>

#include "archive/os/case_mapping.h"

namespace za {

int32_t TZAHashedStringList::Add(const std::u16string& s) {
  strings_.push_back(s);
  const auto position = static_cast<int32_t>(strings_.size() - 1);
  if (hash_ && current_) hash_->Add(LowerCase(s), position);
  if (hash_ && strings_.size() > static_cast<size_t>(kMaximumLoad) * hash_->BucketCount()) {
    hash_.reset();
    current_ = false;
  }
  return position;
}

void TZAHashedStringList::MakeTableCurrent() {
  if (!hash_) {
    const auto buckets = std::max<size_t>(strings_.size(), kMinimumBuckets);
    hash_ = std::make_unique<TZAStringHash>(static_cast<uint32_t>(buckets));
    // Strings added before the first lookup are not in a new table yet.
    current_ = false;
  }
  if (!current_) {
    hash_->Clear();
    for (size_t k = 0; k < strings_.size(); ++k)
      hash_->Add(LowerCase(strings_[k]), static_cast<int32_t>(k));
    current_ = true;
  }
}

int32_t TZAHashedStringList::IndexOf(const std::u16string& s) {
  MakeTableCurrent();
  return hash_->Find(LowerCase(s));
}

void TZAHashedStringList::Put(int32_t k, const std::u16string& s) {
  if (hash_ && current_) hash_->Remove(LowerCase(strings_[k]));
  strings_[k] = s;
  if (hash_ && current_) hash_->Add(LowerCase(s), k);
}

void TZAHashedStringList::Delete(int32_t k) {
  strings_.erase(strings_.begin() + k);
  current_ = false;
}

void TZAHashedStringList::Clear() {
  strings_.clear();
  if (hash_) hash_->Clear();
}

}  // namespace za
