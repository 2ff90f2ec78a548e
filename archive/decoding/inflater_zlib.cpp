// The inflater on zlib: the fallback where ISA-L is missing.
#include <zlib.h>

#include <limits>

#include "archive/decoding/inflater.h"

namespace za {

struct TInflater::TEngine {
  // Value-initialised, so zalloc, zfree, opaque and next_in are null, as inflateInit needs; zlib
  // then uses its default allocator.
  z_stream stream{};
};

TInflater::TEngine* TInflater::StartEngine() {
  // The unique_ptr frees the engine when inflateInit fails; ownership passes to the caller only on
  // success. inflateInit expects a zlib header, hence the synthetic one before the first chunk.
  auto engine = std::make_unique<TEngine>();
  if (inflateInit(&engine->stream) != Z_OK) return nullptr;
  return engine.release();
}

// Keeps the window and the 15-bit setting; everything else starts afresh.
bool TInflater::ResetEngine(TEngine& engine) { return inflateReset(&engine.stream) == Z_OK; }

void TInflater::TEngineDeleter::operator()(TEngine* engine) const {
  // Frees zlib's internal state before the struct holding it goes.
  inflateEnd(&engine->stream);
  delete engine;
}

void TInflater::SetInput(TEngine& engine, uint8_t* data, size_t count) {
  // Guarantees that a chunk with the header in front fits uInt, so the cast below cannot truncate.
  static_assert(kDecodeChunkSize + sizeof(kSyntheticStreamHeader) <=
                std::numeric_limits<uInt>::max());
  engine.stream.next_in = data;
  engine.stream.avail_in = static_cast<uInt>(count);
}

TInflater::TCallResult TInflater::Inflate(TEngine& engine, uint8_t* out, size_t room) {
  z_stream& stream = engine.stream;
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(room);
  const int result = inflate(&stream, Z_NO_FLUSH);
  TStep step = TStep::kGoOn;
  // Tested before result < 0 because Z_BUF_ERROR is negative but not fatal: inflate could take no
  // input and give no output.
  if (result == Z_BUF_ERROR) {
    step = TStep::kNoProgress;
  } else if (result < 0) {
    step = TStep::kDamaged;
  } else if (result == Z_STREAM_END) {
    step = TStep::kStreamEnd;
  }
  return {step, room - stream.avail_out, stream.avail_in};
}

}  // namespace za
