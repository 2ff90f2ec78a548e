/*
 * Keeps the item records in fixed blocks of kBlockItems, with NameIndex aligned to them by
 * position: storing or renaming item i writes entry i, or appends it when i is the next entry.
 * Index checks raise EZAException by code, with no source named.
 */
#include "archive/format/dir_array.h"

#include <algorithm>

#include "archive/errors.h"
#include "archive/os/case_mapping.h"

namespace za {
namespace {

void ReleaseExtraFields(TDirItem& item) { item.ExtraFields.clear(); }

void CheckIndex(int32_t i, int32_t count, int32_t nativeError) {
  if (i < 0 || i >= count) throw EZAException::CreateByCode(nativeError, nullptr);
}

}  // namespace

void TZADirArray::SetItemCount(int32_t n) {
  if (n < 0) n = 0;
  if (n > Capacity()) {
    // The step doubles before each growth, up to the limit, and capacity grows by the step or
    // straight to n, capped at INT32_MAX: from an empty list, asking for 1 gives step 1000 and
    // capacity 1000.
    growthStep_ = std::min(growthStep_ * 2, kGrowthStepLimit);
    const int64_t grown = static_cast<int64_t>(Capacity()) + growthStep_;
    capacity_ = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(grown, n), INT32_MAX));
    // Rounded up to whole blocks: a capacity of 1001 needs 2.
    const size_t blocks = static_cast<size_t>((int64_t{capacity_} + kBlockItems - 1) / kBlockItems);
    while (blocks_.size() < blocks) blocks_.push_back(std::make_unique<TDirItem[]>(kBlockItems));
  } else if (n == 0) {
    blocks_.clear();
    blocks_.shrink_to_fit();
    capacity_ = 0;
  }
  count_ = n;
}

void TZADirArray::CopyItem(int32_t i, TDirItem& out) const {
  CheckIndex(i, count_, neItemCopyIndex);
  out = At(i);
}

TDirItem& TZADirArray::ItemAt(int32_t i) {
  CheckIndex(i, count_, neItemAccessIndex);
  return At(i);
}

const TDirItem& TZADirArray::ItemAt(int32_t i) const {
  CheckIndex(i, count_, neItemAccessIndex);
  return At(i);
}

void TZADirArray::StoreItem(int32_t i, const TDirItem& record) {
  CheckIndex(i, count_, neItemStoreIndex);
  ReleaseExtraFields(At(i));
  if (i < NameIndex.Count()) {
    NameIndex.Put(i, record.Name);
  } else if (NameIndex.Count() == i) {
    NameIndex.Add(record.Name);
  } else {
    throw EZAException::CreateByCode(neNameHashStore, nullptr);
  }
  TDirItem& item = At(i);
  item = record;
  // Each extra field's data is copied into a block of its own, so later changes to the caller's
  // record do not reach the stored item.
  for (auto& field : item.ExtraFields)
    if (field.Data) field.Data = std::make_shared<std::vector<uint8_t>>(*field.Data);
}

// The index entry is found by the item's position, not by its old name:
// names need not be unique (two items may both be nameless), and a lookup by
// name would find another item's entry.
void TZADirArray::RenameItem(int32_t i, std::u16string name) {
  TDirItem& item = At(i);
  if (i < NameIndex.Count()) {
    NameIndex.Put(i, name);
  } else if (i == NameIndex.Count()) {
    NameIndex.Add(name);
  } else {
    throw EZAException::CreateByCode(neNameHashRename, nullptr);
  }
  item.Name = std::move(name);
}

void TZADirArray::ClearSelection() {
  for (int32_t i = 0; i < count_; ++i) At(i).Selected = false;
}

void TZADirArray::ClearItems() {
  SetItemCount(0);
  NameIndex.Clear();
}

void TZADirArray::DeleteItem(int32_t i) {
  CheckIndex(i, count_, neItemDeleteIndex);
  // Later records move down; the last place gets an empty record.
  for (int32_t k = i; k + 1 < capacity_; ++k) At(k) = std::move(At(k + 1));
  At(capacity_ - 1) = TDirItem{};
  --count_;
  if (i < NameIndex.Count()) NameIndex.Delete(i);
}

}  // namespace za
