#include "archive/decoding/read_ahead_stream.h"

#include <algorithm>
#include <cstring>

namespace za {

TReadAheadStream::TReadAheadStream(TStream& source, uint8_t* block, int64_t count)
    : source_(source),
      block_(block),
      blockStart_(source.Position()),
      blockLength_(count > 0 ? source.Read(block, count) : 0),
      position_(blockStart_) {
  source_.Seek(blockStart_);
}

TReadAheadStream::~TReadAheadStream() { source_.Seek(position_); }

int64_t TReadAheadStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  const int64_t blockEnd = blockStart_ + blockLength_;
  if (position_ >= blockStart_ && position_ < blockEnd) {
    done = std::min(count, blockEnd - position_);
    std::memcpy(out, block_ + (position_ - blockStart_), static_cast<size_t>(done));
    position_ += done;
  }
  if (done < count) {
    source_.Seek(position_);
    const int64_t got = source_.Read(out + done, count - done);
    done += got;
    position_ += got;
  }
  return done;
}

int64_t TReadAheadStream::Write(const void* buffer, int64_t count) {
  blockLength_ = 0;
  source_.Seek(position_);
  const int64_t written = source_.Write(buffer, count);
  position_ += written;
  return written;
}

}  // namespace za
