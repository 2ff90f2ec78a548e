#pragma once

#include <cstdint>

#include "archive/decoding/decode_stages.h"
#include "archive/stream.h"

namespace za {

class TInflater;

// Decodes the packed data of one item, stored (kMethodStored) or deflated
// (kMethodDeflated), into the target: the packed range in chunks of
// kDecodeChunkSize (TPackedChunks), each deciphered when a decipher is given,
// then copied in pieces or inflated. The tally receives the output's size and
// CRC-32. False when the data cannot all be read, the inflater cannot be set
// up or the data is damaged; a cancel ends the loop early and is no failure.
// A deflated item is inflated by the given inflater, restarted first, or
// without one by an inflater of its own.
bool DecodeChunks(TStream& source, int64_t packedSize, uint16_t method, TChunkDecipher* decipher,
                  TDecodeTarget& target, TDecodeTally& tally, TInflater* inflater = nullptr);

}  // namespace za
