#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/format/dir_item.h"
#include "archive/stream.h"

namespace za {

class TZABaseArchiver;

// Decodes the item whose local header starts at the archive stream's position
// into out, raising the progress events on the way. True when the data was
// decoded and passed its size and content checks (or the item was skipped).
// Raises neDeflate64 for method 9 and EReadError for a short local header.
bool DecodeEntryData(TZABaseArchiver& archiver, TStream& archive, TStream& out,
                     const TDirItem& item);

// Writes decoded bytes to out, asking DoDiskFull whenever the stream takes
// fewer: a cancel answer sets OperationCancelled and gives up (false), any
// other answer writes the same bytes again at the same position.
bool WriteDecoded(TZABaseArchiver& archiver, TStream& out, const uint8_t* data, size_t count);

}  // namespace za
