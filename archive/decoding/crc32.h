#pragma once

#include <cstddef>
#include <cstdint>

namespace za {

// Adds bytes to a finished CRC-32 of the ZIP format (the one zlib computes)
// and returns the new finished value; 0 is the value of no bytes. The
// implementation is chosen at build time: ISA-L's, or zlib's as the fallback.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t count);

// The running CRC-32 of the ZIP format. An empty buffer leaves it unchanged.
class TCrc32 {
 public:
  void Update(const uint8_t* data, size_t count) {
    if (count > 0) value_ = Crc32Update(value_, data, count);
  }
  // The finished checksum: the register with all bits inverted.
  uint32_t Value() const { return value_; }

 private:
  uint32_t value_ = 0;  // kept inverted, as zlib keeps it: 0 is the start value
};

}  // namespace za
