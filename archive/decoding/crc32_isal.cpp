// CRC-32 on ISA-L, which folds with carry-less multiplication. Its gzip CRC
// takes and returns the finished value, as zlib's does.
#include <isa-l/crc.h>

#include "archive/decoding/crc32.h"

namespace za {

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t count) {
  return crc32_gzip_refl(crc, data, count);
}

}  // namespace za
