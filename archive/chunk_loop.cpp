#include "archive/chunk_loop.h"

#include <algorithm>
#include <memory>

#include "archive/inflater.h"
#include "archive/stored_chunk.h"

namespace za {
namespace {

constexpr size_t kHeaderRoom = sizeof(kSyntheticStreamHeader);

}  // namespace

bool TPackedRange::ReadNext(uint8_t* into, int64_t count) {
  const int64_t got = source_.Read(into, count);
  remaining_ -= count;
  return got == count;
}

bool DecodeChunks(TStream& source, int64_t packedSize, uint16_t method, TChunkDecipher* decipher,
                  TDecodeTarget& target, TDecodeTally& tally, TInflater* inflater) {
  if (method != kMethodStored && method != kMethodDeflated) return false;
  const bool deflated = method == kMethodDeflated;
  // Room in front of the data for the synthetic header of the first chunk;
  // no bigger than the item needs, and never cleared, as small items are many.
  const int64_t largestChunk = std::min(kDecodeChunkSize, packedSize);
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(
      kHeaderRoom + static_cast<size_t>(std::max<int64_t>(largestChunk, 0)));
  uint8_t* const data = buffer.get() + kHeaderRoom;
  std::unique_ptr<TInflater> ownInflater;
  if (deflated) {
    if (inflater == nullptr) {
      ownInflater = std::make_unique<TInflater>();
      inflater = ownInflater.get();
    }
    if (!inflater->Restart()) return false;
  }

  TPackedRange range(source, packedSize);
  int64_t consumed = 0;
  while (range.Remaining() > 0) {
    const int64_t chunk = std::min(kDecodeChunkSize, range.Remaining());
    if (!range.ReadNext(data, chunk)) return false;
    if (decipher != nullptr) decipher->DecryptChunk(data, static_cast<size_t>(chunk));
    if (deflated) {
      uint8_t* start = data;
      int64_t length = chunk;
      if (consumed == 0) {
        start -= kHeaderRoom;
        std::copy(std::begin(kSyntheticStreamHeader), std::end(kSyntheticStreamHeader), start);
        length += static_cast<int64_t>(kHeaderRoom);
      }
      if (!inflater->DecodeChunk(start, length, target, tally)) return false;
    } else {
      DecodeStoredChunk(data, chunk, consumed, target, tally);
    }
    consumed += chunk;
    if (target.Cancelled()) break;
  }
  return true;
}

}  // namespace za
