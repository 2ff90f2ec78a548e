/*
 * Serves reads from memory while the view's own position lies in the block. The rest is read from
 * the source after seeking it to that position. The source is moved only for such reads and for
 * writes, and is put back at the view's position when the view ends.
 */
#include "archive/decoding/read_ahead_stream.h"

#include <algorithm>
#include <cstring>

namespace za {

TReadAheadStream::TReadAheadStream(TStream& source, TArchiveBlock& block)
    : source_(source), block_(block), position_(source.Position()) {}

TReadAheadStream::~TReadAheadStream() { source_.Seek(position_); }

int64_t TReadAheadStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  const int64_t blockEnd = block_.Start() + block_.Length();
  // A read starting before the block goes wholly to the source. Example: with a block of 500 bytes
  // at 1000, 100 bytes at 1450 take 50 from memory and 50 from the source at 1500.
  if (position_ >= block_.Start() && position_ < blockEnd) {
    done = std::min(count, blockEnd - position_);
    std::memcpy(out, block_.Bytes() + (position_ - block_.Start()), static_cast<size_t>(done));
    position_ += done;
  }
  if (done < count) {
    // The source may stand anywhere, since the view never moves it on memory reads.
    source_.Seek(position_);
    const int64_t got = source_.Read(out + done, count - done);
    done += got;
    position_ += got;
  }
  return done;
}

int64_t TReadAheadStream::Write(const void* buffer, int64_t count) {
  // Forgotten before writing, as the written bytes may lie in it.
  block_.Forget();
  source_.Seek(position_);
  const int64_t written = source_.Write(buffer, count);
  position_ += written;
  return written;
}

}  // namespace za
