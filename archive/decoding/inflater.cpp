/*
 * Drives the backend's inflate calls for one item at a time. Restart zeroes the item's output
 * count and resets the engine. DecodeChunk hands the engine one chunk and loops inflate calls into
 * the single output buffer, writing and checksumming what each call produced, until the chunk is
 * used up, the stream ends, or the target stops it.
 */
#include "archive/decoding/inflater.h"

namespace za {

TInflater::TInflater()
    : engine_(StartEngine()),
      output_(std::make_unique_for_overwrite<uint8_t[]>(kInflateOutputSize)) {}

TInflater::~TInflater() = default;

bool TInflater::Restart() {
  // Zeroed first so the next item's progress counts from 0. A failed reset drops the engine, which
  // leaves Ready() false.
  totalOut_ = 0;
  if (engine_ && !ResetEngine(*engine_)) engine_.reset();
  return Ready();
}

bool TInflater::DecodeChunk(uint8_t* chunk, int64_t count, TDecodeTarget& target,
                            TDecodeTally& tally) {
  // Requires Ready(): engine_ is used without a check.
  const int64_t outputBefore = totalOut_;
  SetInput(*engine_, chunk, static_cast<size_t>(count));
  bool ok = true;
  for (;;) {
    target.ReportProgress(totalOut_);
    if (target.Cancelled()) break;
    const auto [step, made, inputLeft] = Inflate(*engine_, output_.get(), kInflateOutputSize);
    if (step == TStep::kDamaged) {
      ok = false;
      break;
    }
    if (step == TStep::kNoProgress) break;
    // Counted before the write, so a given-up write's bytes still reach tally.produced.
    totalOut_ += static_cast<int64_t>(made);
    if (!target.WriteDecoded(output_.get(), made)) break;
    tally.crc.Update(output_.get(), made);
    // A full output buffer may hide more output even with no input left.
    const bool roomLeft = made < kInflateOutputSize;
    // For example, a chunk inflating to 2.5 MiB takes three calls of 1, 1 and 0.5 MiB. The first
    // two fill the buffer and go on; the third leaves room with no input left and ends the chunk.
    if (step == TStep::kStreamEnd || (inputLeft == 0 && roomLeft)) break;
  }
  tally.produced += totalOut_ - outputBefore;
  return ok;
}

}  // namespace za
