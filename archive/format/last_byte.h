#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace za {

// The last occurrence of a byte in the first `size` bytes at `bytes`; null
// when there is none. The record searches run backwards from a file's end.
inline const uint8_t* FindLastByte(const uint8_t* bytes, size_t size, uint8_t byte) {
#if defined(__GLIBC__)
  return static_cast<const uint8_t*>(::memrchr(bytes, byte, size));
#else
  for (const uint8_t* at = bytes + size; at != bytes;)
    if (*--at == byte) return at;
  return nullptr;
#endif
}

}  // namespace za
