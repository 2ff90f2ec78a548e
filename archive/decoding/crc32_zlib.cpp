// CRC-32 on zlib: the fallback where ISA-L is missing.
#include <zlib.h>

#include "archive/decoding/crc32.h"

namespace za {

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t count) {
  return static_cast<uint32_t>(crc32_z(crc, data, count));
}

}  // namespace za
