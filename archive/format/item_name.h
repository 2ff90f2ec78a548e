#pragma once

#include <string>
#include <string_view>

#include "archive/format/dir_item.h"

namespace za {

// The item's name from its stored name bytes and its extra fields, in this
// order of precedence: the component's own Unicode name field ("NUCX"), the
// Info-ZIP Unicode path field when its CRC-32 matches the name bytes, the
// bytes as UTF-8 when general purpose bit 11 is set, and otherwise the bytes
// in the OEM code page (oemNames) or the ANSI code page. A zero byte ends
// the stored name.
std::u16string DecodeItemName(std::string_view nameBytes, const TDirItem& item, bool oemNames);

}  // namespace za
