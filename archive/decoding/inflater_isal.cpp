// The inflater on Intel's ISA-L, in its zlib mode: it reads the synthetic
// header and, like zlib, takes the four bytes behind the deflate stream as the
// Adler-32 trailer and compares them.
#include <isa-l/igzip_lib.h>

#include <limits>

#include "archive/decoding/inflater.h"

namespace za {

struct TInflater::TEngine {
  inflate_state state;  // about 85 KiB, set up by isal_inflate_init, not cleared
};

// Setting up again only sets the state's counters and flags, none of its
// tables, so it costs no more than a reset and leaves the state of a new one.
bool TInflater::ResetEngine(TEngine& engine) {
  isal_inflate_init(&engine.state);
  engine.state.crc_flag = ISAL_ZLIB;
  return true;
}

TInflater::TEngine* TInflater::StartEngine() {
  auto* engine = new TEngine;
  ResetEngine(*engine);
  return engine;
}

void TInflater::TEngineDeleter::operator()(TEngine* engine) const { delete engine; }

void TInflater::SetInput(TEngine& engine, uint8_t* data, size_t count) {
  static_assert(kDecodeChunkSize + sizeof(kSyntheticStreamHeader) <=
                std::numeric_limits<uint32_t>::max());
  engine.state.next_in = data;
  engine.state.avail_in = static_cast<uint32_t>(count);
}

TInflater::TCallResult TInflater::Inflate(TEngine& engine, uint8_t* out, size_t room) {
  inflate_state& state = engine.state;
  const uint32_t inputBefore = state.avail_in;
  state.next_out = out;
  state.avail_out = static_cast<uint32_t>(room);
  const int result = isal_inflate(&state);
  const size_t made = room - state.avail_out;
  TStep step = TStep::kGoOn;
  if (result != ISAL_DECOMP_OK) {
    step = TStep::kDamaged;
  } else if (state.block_state == ISAL_BLOCK_FINISH) {
    step = TStep::kStreamEnd;
  } else if (made == 0 && state.avail_in == inputBefore) {
    step = TStep::kNoProgress;  // what zlib calls a buffer error: nothing taken, nothing given
  }
  return {step, made, state.avail_in};
}

}  // namespace za
