#pragma once

#include <cstdint>
#include <vector>

#include "archive/stream.h"

namespace za {

// Reads a run of records sequentially from a stream through one buffer, so
// that reading a large directory costs few system calls.
class TBufferedReader {
 public:
  static constexpr int64_t kBufferSize = 1 << 16;

  TBufferedReader(TStream& stream, int64_t position) : stream_(stream), position_(position) {}

  // Reads exactly count bytes or raises EReadError.
  void ReadBuffer(void* out, int64_t count);
  int64_t Position() const { return position_; }
  // Moves the position; the buffer is kept, so a step back within it costs
  // no read.
  void Seek(int64_t position) { position_ = position; }

 private:
  TStream& stream_;
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
  int64_t position_;
};

}  // namespace za
