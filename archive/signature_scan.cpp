#include "archive/signature_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace za {
namespace {

constexpr int64_t kSignatureSize = 4;

}  // namespace

int64_t FindSignatureInBuffer(const uint8_t* data, int64_t length, uint32_t signature) {
  const uint8_t bytes[kSignatureSize] = {
      static_cast<uint8_t>(signature), static_cast<uint8_t>(signature >> 8),
      static_cast<uint8_t>(signature >> 16), static_cast<uint8_t>(signature >> 24)};
  const uint8_t* p = data;
  const uint8_t* const end = data + length;
  while (end - p >= kSignatureSize) {
    p = static_cast<const uint8_t*>(std::memchr(p, bytes[0], end - p - (kSignatureSize - 1)));
    if (!p) return -1;
    if (std::memcmp(p + 1, bytes + 1, kSignatureSize - 1) == 0) return p - data;
    ++p;
  }
  return -1;
}

int64_t FindSignatureForward(TStream& stream, int64_t from, uint32_t signature,
                             int64_t windowSize) {
  const int64_t length = stream.Size();
  std::vector<uint8_t> window(static_cast<size_t>(windowSize));
  int64_t w = std::max<int64_t>(from, 0);
  while (w < length) {
    const int64_t n = std::min(length - w, windowSize);
    stream.Seek(w);
    const int64_t got = stream.Read(window.data(), n);
    const int64_t found = FindSignatureInBuffer(window.data(), got, signature);
    if (found >= 0) return w + found;
    const int64_t next = w + got - kSignatureSize;
    if (next <= w) break;
    w = next;
  }
  return -1;
}

}  // namespace za
