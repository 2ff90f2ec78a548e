#pragma once

#include <cstdint>
#include <optional>

#include "archive/format/dir_array.h"

namespace za {

// Two items whose stored bytes overlap: their local headers and data share
// bytes, as in archives built to expand one range many times over.
struct TOverlappingItems {
  int32_t first = 0;   // the item whose range starts first
  int32_t second = 0;  // the item starting inside it
};

// The first pair of items whose ranges overlap, ordered by position, or none.
// An item's range is its local header's fixed part and its packed data, the
// least it can take whatever its name and extra field hold.
std::optional<TOverlappingItems> FindOverlappingItems(const TZADirArray& items);

}  // namespace za
