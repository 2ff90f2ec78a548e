#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/decoding/crc32.h"

namespace za {

// Compression methods of the ZIP format that decoding knows.
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodDeflate64 = 9;

// Chunks of packed data read at a time, and the largest piece of stored data
// handed on at once.
constexpr int64_t kDecodeChunkSize = 1048576;
constexpr size_t kStoredPieceSize = 65535;
constexpr size_t kInflateOutputSize = 1048576;

// Where decoded bytes go, and the questions the decoding asks on the way.
class TDecodeTarget {
 public:
  virtual ~TDecodeTarget() = default;
  // Reports the item's bytes done (output for deflated items, input for
  // stored ones); a cancel answer must leave Cancelled() true.
  virtual void ReportProgress(int64_t itemBytesDone) = 0;
  // Writes decoded bytes; false when the write was given up.
  virtual bool WriteDecoded(const uint8_t* data, size_t count) = 0;
  // The operation was cancelled (by a progress answer or a given-up write).
  virtual bool Cancelled() const = 0;
};

// Deciphers one chunk of packed data in place, keeping its state from one
// chunk to the next. Encrypted items plug their cipher in here.
class TChunkDecipher {
 public:
  virtual ~TChunkDecipher() = default;
  virtual void DecryptChunk(uint8_t* data, size_t count) = 0;
};

// What the decoding produced: the size and the CRC-32 of the output.
struct TDecodeTally {
  int64_t produced = 0;
  TCrc32 crc;
};

}  // namespace za
