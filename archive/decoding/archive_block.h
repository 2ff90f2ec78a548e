#pragma once

#include <cstdint>
#include <memory>

#include "archive/stream.h"

namespace za {

// A block of the archive's bytes read in one go, so that items lying side
// by side cost one read for many rather than one each. It holds what the
// file held when it was read: whoever may change the file forgets it.
class TArchiveBlock {
 public:
  // Large enough to span many small items, small enough to stay beside the
  // 1 MiB chunk buffers.
  static constexpr int64_t kSize = 256 * 1024;

  // True when the block holds the count bytes from position.
  bool Holds(int64_t position, int64_t count) const {
    return length_ > 0 && position >= start_ && count <= length_ - (position - start_);
  }
  // Reads up to count bytes (at most kSize) from position in place of what
  // the block held; the stream's position stays where it was.
  void Fill(TStream& stream, int64_t position, int64_t count);
  // Where the furthest block read since the block was last forgotten ends.
  int64_t Reached() const { return reached_; }
  void Forget() {
    length_ = 0;
    reached_ = 0;
  }
  // Forgets the block and frees its memory.
  void Release();

  const uint8_t* Bytes() const { return bytes_.get(); }
  int64_t Start() const { return start_; }
  int64_t Length() const { return length_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  int64_t start_ = 0;
  int64_t length_ = 0;
  int64_t reached_ = 0;
};

}  // namespace za
