#pragma once

#include <cstdint>

#include "archive/decoding/decode_stages.h"

namespace za {

// Hands one chunk of stored data on in pieces of at most kStoredPieceSize
// bytes: each piece is counted and checksummed, reported, then written. A
// cancel or a given-up write stops the chunk early; that is no failure here,
// the size check of the item catches the missing bytes.
//
// crcAfter, when given, is the tally's checksum once the whole chunk is in
// it, computed already: the tally then takes that value with the last piece,
// or, when the chunk stops early, the checksum of the pieces counted.
// True when every piece was written.
bool DecodeStoredChunk(const uint8_t* chunk, int64_t count, int64_t consumedBefore,
                       TDecodeTarget& target, TDecodeTally& tally,
                       const TCrc32* crcAfter = nullptr);

}  // namespace za
