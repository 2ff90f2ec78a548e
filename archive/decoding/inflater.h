#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/decoding/decode_stages.h"

namespace za {

// The synthetic zlib stream header put in front of an item's raw deflate
// data: deflate, 32 KiB window, fastest level, no preset dictionary.
constexpr uint8_t kSyntheticStreamHeader[2] = {0x78, 0x01};

// An inflater for deflated items, one item at a time: Restart() begins the
// next item, so one inflater and its output buffer can serve a whole
// extraction; it is ended with the object. The item's raw deflate data goes
// in chunk by chunk; the caller puts the synthetic header in
// front of the first chunk. The Adler-32 trailer that the zlib format expects
// is missing from ZIP data and the decoding ends when the item's data does;
// but four or more bytes behind the end of the deflate stream are read as
// that trailer and fail the item unless they match.
//
// The inflate library is chosen at build time (ISA-L, or zlib as the
// fallback); both behave alike down to the calls and their output sizes.
class TInflater {
 public:
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // False when the inflate library could not set up the inflater.
  bool Ready() const { return engine_ != nullptr; }

  // Forgets the previous item, whole or cut off, as if the inflater were new.
  // False when the inflate library refuses; the inflater is then not Ready().
  bool Restart();

  // Inflates one chunk: reports progress before each inflate call, writes and
  // checksums what each call produced, and adds the chunk's output to the
  // tally. False when the data is damaged; a cancel, a given-up write or an
  // inflater that can make no progress only stop the chunk.
  bool DecodeChunk(uint8_t* chunk, int64_t count, TDecodeTarget& target, TDecodeTally& tally);

 private:
  // What one inflate call did: how it ended, the bytes it wrote and the
  // chunk bytes it left untaken.
  enum class TStep { kGoOn, kStreamEnd, kNoProgress, kDamaged };
  struct TCallResult {
    TStep step;
    size_t made;
    size_t inputLeft;
  };

  // The inflate library's state; each backend defines it with the three
  // operations below.
  struct TEngine;
  struct TEngineDeleter {
    void operator()(TEngine* engine) const;
  };
  static TEngine* StartEngine();  // nullptr when the library refuses
  static bool ResetEngine(TEngine& engine);
  static void SetInput(TEngine& engine, uint8_t* data, size_t count);
  static TCallResult Inflate(TEngine& engine, uint8_t* out, size_t room);

  std::unique_ptr<TEngine, TEngineDeleter> engine_;
  int64_t totalOut_ = 0;               // the item's output so far: the bytes done of its progress
  std::unique_ptr<uint8_t[]> output_;  // never cleared: every byte is written before use
};

}  // namespace za
