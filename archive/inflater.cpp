#include "archive/inflater.h"

namespace za {

TInflater::TInflater() : output_(std::make_unique_for_overwrite<uint8_t[]>(kInflateOutputSize)) {
  ready_ = inflateInit(&stream_) == Z_OK;
}

TInflater::~TInflater() {
  if (ready_) inflateEnd(&stream_);
}

bool TInflater::DecodeChunk(uint8_t* chunk, int64_t count, TDecodeTarget& target,
                            TDecodeTally& tally) {
  const uLong outputBefore = stream_.total_out;
  stream_.next_in = chunk;
  stream_.avail_in = static_cast<uInt>(count);
  bool ok = true;
  for (;;) {
    target.ReportProgress(static_cast<int64_t>(stream_.total_out));
    if (target.Cancelled()) break;
    stream_.next_out = output_.get();
    stream_.avail_out = static_cast<uInt>(kInflateOutputSize);
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_BUF_ERROR) break;  // no progress possible with this input
    if (result < 0) {
      ok = false;
      break;
    }
    const size_t made = kInflateOutputSize - stream_.avail_out;
    if (!target.WriteDecoded(output_.get(), made)) break;
    tally.crc.Update(output_.get(), made);
    // A full output buffer may hide more output even with no input left.
    const bool roomLeft = stream_.avail_out > 0;
    if (result == Z_STREAM_END || (stream_.avail_in == 0 && roomLeft)) break;
  }
  tally.produced += static_cast<int64_t>(stream_.total_out - outputBefore);
  return ok;
}

}  // namespace za
