#pragma once

#include <algorithm>
#include <cstdint>

#include "archive/stream.h"

// An output stream that counts what it is given and keeps nothing. Past its
// limit it refuses further bytes, so the decoder raises a write error the way
// it would on a full disk, and a ratio bomb cannot turn into a time-out.
class BoundedSink : public za::TStream {
 public:
  explicit BoundedSink(int64_t limit) : limit_(limit) {}

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    const int64_t taken = std::clamp<int64_t>(limit_ - position_, 0, count);
    position_ += taken;
    size_ = std::max(size_, position_);
    return taken;
  }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

 private:
  int64_t limit_;
  int64_t position_ = 0;
  int64_t size_ = 0;
};
