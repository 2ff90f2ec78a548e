#include "archive/format/item_overlap.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "archive/format/zip_records.h"

namespace za {

std::optional<TOverlappingItems> FindOverlappingItems(const TZADirArray& items) {
  std::vector<int32_t> order(static_cast<size_t>(items.Count()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return items.ItemAt(a).HeaderOffset() < items.ItemAt(b).HeaderOffset();
  });
  for (size_t i = 1; i < order.size(); ++i) {
    const TDirItem& before = items.ItemAt(order[i - 1]);
    // Sizes near 2^64 are damage of their own; the end saturates rather than wraps.
    const uint64_t start = before.HeaderOffset();
    const uint64_t room = UINT64_MAX - start;
    const uint64_t length = before.PackedSize();
    const uint64_t end = room < kLocalHeaderSize || length > room - kLocalHeaderSize
                             ? UINT64_MAX
                             : start + kLocalHeaderSize + length;
    if (items.ItemAt(order[i]).HeaderOffset() < end)
      return TOverlappingItems{order[i - 1], order[i]};
  }
  return std::nullopt;
}

}  // namespace za
