#pragma once

#include <cstdint>
#include <optional>

#include "archive/format/dir_array.h"
#include "archive/stream.h"

namespace za {

// Two items whose stored records overlap, as in archives built to expand one
// range many times over.
struct TOverlappingItems {
  int32_t first = 0;   // the item whose record starts first
  int32_t second = 0;  // the item starting inside it
};

// The first pair of items whose records overlap, ordered by position, or
// none. An item's record is its local header with the name and extra field
// that header announces, its packed data and, when it has one, its data
// descriptor (with 64-bit sizes when that header has a Zip64 field). The local headers are read
// from stream through a window that moves forward, so items packed close together cost one read
// between many of them; a header that is not a local header counts as its fixed part alone. The
// stream's position is left anywhere.
std::optional<TOverlappingItems> FindOverlappingItems(const TZADirArray& items, TStream& stream);

}  // namespace za
