#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/format/dir_item.h"

namespace za {

// What to do with 1 to 3 bytes left at the end of an extra field area, too
// few for a field header: a central directory holding them is unreadable
// (and is rebuilt from local headers); local headers are often padded so.
enum class TTrailingExtraBytes { Unreadable, Ignored };

// Splits an extra field area into the item's ExtraFields (a field's data
// size is lowered to what is left in the area) and fills the item's Zip64
// values from the Zip64 field, for its saturated fields only; a value the
// field is too short to hold stays 0. Raises EReadError for an unreadable
// trailing rest.
void ReadExtraFields(const uint8_t* area, size_t length, TDirItem& item,
                     TTrailingExtraBytes trailing);

// The item's field with this header ID, or nullptr.
const TExtraField* FindExtraField(const TDirItem& item, uint16_t headerId);

}  // namespace za
