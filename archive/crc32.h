#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace za {

// The running CRC-32 of the ZIP format (the one zlib computes). An empty
// buffer leaves it unchanged.
class TCrc32 {
 public:
  void Update(const uint8_t* data, size_t count) {
    // zlib takes at most uInt bytes per call.
    constexpr size_t kMaxStep = 1u << 30;
    while (count > 0) {
      const size_t step = count < kMaxStep ? count : kMaxStep;
      value_ = static_cast<uint32_t>(crc32(value_, data, static_cast<uInt>(step)));
      data += step;
      count -= step;
    }
  }
  // The finished checksum: the register with all bits inverted.
  uint32_t Value() const { return value_; }

 private:
  uint32_t value_ = 0;  // zlib keeps the register inverted: 0 is the start value
};

}  // namespace za
