#include "archive/format/hashed_string_list.h"

#include <algorithm>
#include <stdexcept>

#include "archive/os/case_mapping.h"

namespace za {

std::u16string_view TZAHashedStringList::Folded(std::u16string_view s) {
  folded_.resize(s.size());
  std::transform(s.begin(), s.end(), folded_.begin(), LowerCaseUnit);
  return folded_;
}

std::u16string_view TZAHashedStringList::FoldedAt(int32_t k) {
  const std::u16string_view s = At(k);
  foldedEntry_.resize(s.size());
  std::transform(s.begin(), s.end(), foldedEntry_.begin(), LowerCaseUnit);
  return foldedEntry_;
}

void TZAHashedStringList::Reserve(size_t strings, size_t units) {
  spans_.reserve(strings);
  text_.reserve(units);
}

TZAHashedStringList::Span TZAHashedStringList::Append(std::u16string_view s) {
  if (s.size() > kLongestString) throw std::length_error("string too long for the name list");
  const Span span{text_.size(), s.size()};
  text_.append(s);
  return span;
}

int32_t TZAHashedStringList::Add(std::u16string_view s) {
  spans_.push_back(Append(s));
  const auto position = static_cast<int32_t>(spans_.size() - 1);
  if (s.empty()) {
    lastEmpty_ = position;
    lastEmptyKnown_ = true;
  }
  if (hash_ && current_) hash_->Add(Folded(s), position);
  if (hash_ && spans_.size() > static_cast<size_t>(kMaximumLoad) * hash_->BucketCount()) {
    hash_.reset();
    current_ = false;
  }
  return position;
}

void TZAHashedStringList::MakeTableCurrent() {
  if (!hash_) {
    const auto buckets = std::max<size_t>(spans_.size(), kMinimumBuckets);
    hash_ = std::make_unique<TZAStringHash>(
        static_cast<uint32_t>(buckets), [this](int32_t k) { return FoldedAt(k); },
        std::max(buckets, spans_.capacity()));
    // Strings added before the first lookup are not in a new table yet.
    current_ = false;
  }
  if (!current_) {
    hash_->Clear();
    for (size_t k = 0; k < spans_.size(); ++k)
      hash_->Add(Folded(At(static_cast<int32_t>(k))), static_cast<int32_t>(k));
    current_ = true;
  }
}

int32_t TZAHashedStringList::IndexOf(std::u16string_view s) {
  if (s.empty() && lastEmptyKnown_) return lastEmpty_;
  MakeTableCurrent();
  return hash_->Find(Folded(s));
}

void TZAHashedStringList::Put(int32_t k, std::u16string_view s) {
  if (hash_ && current_) hash_->Remove(Folded(At(k)), k);
  // Only an empty string put above the known one keeps it known.
  if (s.empty() ? k < lastEmpty_ : k == lastEmpty_) lastEmptyKnown_ = false;
  if (s.empty() && k > lastEmpty_) lastEmpty_ = k;
  spans_[k] = Append(s);
  if (hash_ && current_) hash_->Add(Folded(s), k);
}

void TZAHashedStringList::Delete(int32_t k) {
  spans_.erase(spans_.begin() + k);
  current_ = false;
  if (k == lastEmpty_) lastEmptyKnown_ = false;
  if (k < lastEmpty_) --lastEmpty_;
}

void TZAHashedStringList::Clear() {
  spans_.clear();
  text_.clear();
  lastEmpty_ = -1;
  lastEmptyKnown_ = true;
  if (hash_) hash_->Clear();
}

}  // namespace za
