#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "archive/decode_stages.h"

namespace za {

// The synthetic zlib stream header put in front of an item's raw deflate
// data: deflate, 32 KiB window, fastest level, no preset dictionary.
constexpr uint8_t kSyntheticStreamHeader[2] = {0x78, 0x01};

// One zlib inflater for one deflated item, ended with the object. The item's
// raw deflate data goes in chunk by chunk; the caller puts the synthetic
// header in front of the first chunk. The Adler-32 trailer that the zlib
// format expects is missing from ZIP data and the decoding ends when the
// item's data does; but four or more bytes behind the end of the deflate
// stream are read as that trailer and fail the item.
class TInflater {
 public:
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // False when zlib could not set up the inflater.
  bool Ready() const { return ready_; }

  // Inflates one chunk: reports progress before each inflate call, writes and
  // checksums what each call produced, and adds the chunk's output to the
  // tally. False when the data is damaged; a cancel, a given-up write or an
  // inflater that can make no progress only stop the chunk.
  bool DecodeChunk(uint8_t* chunk, int64_t count, TDecodeTarget& target, TDecodeTally& tally);

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::unique_ptr<uint8_t[]> output_;  // never cleared: every byte is written before use
};

}  // namespace za
