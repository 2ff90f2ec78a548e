#pragma once

#include <cstdint>

#include "archive/decoding/archive_block.h"
#include "archive/stream.h"

namespace za {

// A view of a stream that serves reads inside a block of it from memory;
// reads outside the block, or the part of a read running past its end, go on
// to the stream. A small item's local header, name, extra field and data so
// cost no read of their own when the block holds them. The block must
// outlive the view; the stream is left at the view's position when the view
// ends.
class TReadAheadStream : public TStream {
 public:
  TReadAheadStream(TStream& source, TArchiveBlock& block);
  ~TReadAheadStream() override;
  TReadAheadStream(const TReadAheadStream&) = delete;
  TReadAheadStream& operator=(const TReadAheadStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  // Writes through to the stream and forgets the block, which may be stale.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Size() const override { return source_.Size(); }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

 private:
  TStream& source_;
  TArchiveBlock& block_;
  int64_t position_;
};

}  // namespace za
