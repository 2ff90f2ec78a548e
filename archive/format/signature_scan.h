#pragma once

#include <cstdint>
#include <vector>

#include "archive/stream.h"

namespace za {

// Finds a 4-byte little-endian signature in a stream, reading it in windows
// of a fixed size, each window after the first starting 4 bytes before the
// end of the previous one. The last window read is kept: searches that go on
// from a match just found (the scan for local headers) read each byte once.
// The stream must not change while the scanner lives; its position is left
// anywhere, so callers that need it restore it.
class TSignatureScanner {
 public:
  TSignatureScanner(TStream& stream, uint32_t signature, int64_t windowSize)
      : stream_(stream), signature_(signature), windowSize_(windowSize) {}

  // The first position at or after from where the signature begins, or -1.
  int64_t Find(int64_t from);

 private:
  void Load(int64_t start);

  TStream& stream_;
  uint32_t signature_;
  int64_t windowSize_;
  std::vector<uint8_t> window_;
  int64_t windowStart_ = -1;
};

// The first position in [data, data + length) where the 4 signature bytes
// begin, found with memchr on the signature's first byte; -1 when absent.
int64_t FindSignatureInBuffer(const uint8_t* data, int64_t length, uint32_t signature);

}  // namespace za
