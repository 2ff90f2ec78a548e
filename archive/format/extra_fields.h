#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/format/dir_item.h"

namespace za {

// Splits an extra field area into the item's ExtraFields (a field's data
// size is lowered to what is left in the area) and fills the item's Zip64
// values from the Zip64 field, for its saturated fields only; a value the
// field is too short to hold stays 0. 1 to 3 bytes left at the end, too few
// for a field header, are padding (writers align data so) and are passed
// over.
void ReadExtraFields(const uint8_t* area, size_t length, TDirItem& item);

// The item's field with this header ID, or nullptr.
const TExtraField* FindExtraField(const TDirItem& item, uint16_t headerId);

}  // namespace za
