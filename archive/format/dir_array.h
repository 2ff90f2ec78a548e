#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/format/dir_item.h"
#include "archive/format/hashed_string_list.h"

namespace za {

// The items of an open archive, with NameIndex: their names in lower case
// at the same positions. Index errors are EZAException without a prefix.
class TZADirArray {
 public:
  // Growth of the record storage: the step doubles up to the limit.
  static constexpr int32_t kInitialGrowthStep = 500;
  static constexpr int32_t kGrowthStepLimit = 10000;

  ~TZADirArray() { ClearItems(); }

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }

  // Sets the count; new records start empty. 0 releases the storage but
  // leaves NameIndex alone.
  void SetItemCount(int32_t n);
  // A copy of item i, sharing its extra field data. Raises neItemCopyIndex.
  void CopyItem(int32_t i, TDirItem& out) const;
  // Item i in place. Raises neItemAccessIndex.
  TDirItem& ItemAt(int32_t i);
  const TDirItem& ItemAt(int32_t i) const;
  // Stores record as item i with extra field data of its own. Raises
  // neItemStoreIndex, neNameHashStore.
  void StoreItem(int32_t i, const TDirItem& record);
  // Replaces item i's name and its NameIndex entry, the one at position i
  // (0 <= i < Count()); an item not yet indexed must be the next one.
  // Raises neNameHashRename when NameIndex ends before position i.
  void RenameItem(int32_t i, std::u16string name);
  void ClearSelection();
  // Empties the list and NameIndex.
  void ClearItems();
  // Removes item i. Raises the index error 4.
  void DeleteItem(int32_t i);

  TZAHashedStringList NameIndex;

 private:
  // The records in blocks of kBlockItems: growing moves no record, so a list
  // of a million items never holds two copies of itself while it grows, and
  // references to items stay valid. (A deque's blocks of 512 bytes would
  // leave a seventh of each unused.)
  static constexpr int32_t kBlockItems = 1000;
  TDirItem& At(int32_t i) { return blocks_[i / kBlockItems][i % kBlockItems]; }
  const TDirItem& At(int32_t i) const { return blocks_[i / kBlockItems][i % kBlockItems]; }

  std::vector<std::unique_ptr<TDirItem[]>> blocks_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t growthStep_ = kInitialGrowthStep;
};

}  // namespace za
