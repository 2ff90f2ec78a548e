#include "archive/decoding/chunk_loop.h"

#include <algorithm>
#include <memory>

#include "archive/decoding/inflater.h"
#include "archive/decoding/packed_chunks.h"
#include "archive/decoding/stored_chunk.h"

namespace za {
namespace {

constexpr size_t kHeaderRoom = sizeof(kSyntheticStreamHeader);

}  // namespace

bool DecodeChunks(TStream& source, int64_t packedSize, uint16_t method, TChunkDecipher* decipher,
                  TDecodeTarget& target, TDecodeTally& tally, TInflater* inflater) {
  if (method != kMethodStored && method != kMethodDeflated) return false;
  const bool deflated = method == kMethodDeflated;
  std::unique_ptr<TInflater> ownInflater;
  if (deflated) {
    if (inflater == nullptr) {
      ownInflater = std::make_unique<TInflater>();
      inflater = ownInflater.get();
    }
    if (!inflater->Restart()) return false;
  }

  // Room in front of the data for the synthetic header of the first chunk.
  // Reading ahead pays where reading and deciphering are a fair share of the
  // work, for stored or enciphered data; inflating dwarfs the reading of
  // plain deflated data, which a second thread only slows down. Stored data
  // is checksummed by the thread that reads it.
  TPackedChunks chunks(source, packedSize, decipher, kHeaderRoom, !deflated || decipher != nullptr,
                       deflated ? std::nullopt : std::optional<TCrc32>(tally.crc));
  int64_t consumed = 0;
  while (chunks.Remaining() > 0) {
    TPackedChunks::TChunk next;
    if (!chunks.Next(next)) return false;
    uint8_t* const data = next.data;
    const int64_t chunk = next.length;
    if (deflated) {
      uint8_t* start = data;
      int64_t length = chunk;
      if (consumed == 0) {
        start -= kHeaderRoom;
        std::copy(std::begin(kSyntheticStreamHeader), std::end(kSyntheticStreamHeader), start);
        length += static_cast<int64_t>(kHeaderRoom);
      }
      if (!inflater->DecodeChunk(start, length, target, tally)) return false;
    } else if (!DecodeStoredChunk(data, chunk, consumed, target, tally,
                                  next.crcAfter ? &*next.crcAfter : nullptr)) {
      // Later chunks would follow a gap (and their checksums would skip it).
      break;
    }
    consumed += chunk;
    if (target.Cancelled()) break;
  }
  return true;
}

}  // namespace za
