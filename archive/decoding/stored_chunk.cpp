/*
 * Splits a stored chunk into pieces of at most kStoredPieceSize. Each piece goes into the tally's
 * size and, unless a precomputed checksum is given, its CRC-32, and is then reported and written.
 */
#include "archive/decoding/stored_chunk.h"

#include <algorithm>

namespace za {

bool DecodeStoredChunk(const uint8_t* chunk, int64_t count, int64_t consumedBefore,
                       TDecodeTarget& target, TDecodeTally& tally, const TCrc32* crcAfter) {
  int64_t handled = 0;
  while (handled < count) {
    // Example: 1048576 bytes give sixteen pieces of 65535 and one of 16.
    const size_t piece = static_cast<size_t>(std::min<int64_t>(count - handled, kStoredPieceSize));
    const uint8_t* data = chunk + handled;
    handled += static_cast<int64_t>(piece);
    tally.produced += static_cast<int64_t>(piece);
    if (crcAfter == nullptr) {
      tally.crc.Update(data, piece);
    } else if (handled == count) {
      tally.crc = *crcAfter;
    }
    // Progress counts input bytes: those of earlier chunks plus this chunk's so far.
    target.ReportProgress(consumedBefore + handled);
    if (target.Cancelled() || !target.WriteDecoded(data, piece)) {
      // On an early stop with crcAfter, the tally has had no piece yet, so it is checksummed over
      // every piece counted, from the chunk's start.
      if (crcAfter != nullptr && handled < count)
        tally.crc.Update(chunk, static_cast<size_t>(handled));
      return false;
    }
  }
  return true;
}

}  // namespace za
