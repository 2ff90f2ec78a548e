#pragma once

#include <cstdint>

#include "archive/stream.h"

namespace za {

// A view of a stream that takes one block from the stream's position in a
// single read and serves later reads inside that block from memory; reads
// outside it, or the part of a read running past its end, go on to the
// stream. A small item's local header, name, extra field and data so cost one
// read instead of three. The block is the caller's and must outlive the view;
// the stream is left at the view's position when the view ends.
class TReadAheadStream : public TStream {
 public:
  // Reads up to count bytes into block, which holds at least count bytes.
  TReadAheadStream(TStream& source, uint8_t* block, int64_t count);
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
  const uint8_t* block_;
  int64_t blockStart_;
  int64_t blockLength_;
  int64_t position_;
};

}  // namespace za
