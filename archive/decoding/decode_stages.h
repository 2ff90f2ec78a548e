#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/decoding/crc32.h"
#include "archive/stream.h"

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
  // Goes back to where the output began, to take the item decoded anew.
  virtual void Rewind() = 0;
};

// Deciphers one chunk of packed data in place, keeping its state from one
// chunk to the next. Encrypted items plug their cipher in here.
class TChunkDecipher {
 public:
  virtual ~TChunkDecipher() = default;
  virtual void DecryptChunk(uint8_t* data, size_t count) = 0;
};

// The local header values that the traditional check byte comes from.
struct TLocalCheckFields {
  uint16_t Flags = 0;
  uint16_t ModTime = 0;
  uint32_t Crc32 = 0;
};

// The deciphering of one item as its decoding drives it: the password check
// in front of the data, every chunk, and the check after the last one.
class TItemDecipher : public TChunkDecipher {
 public:
  // Flag bit 0: the data must be deciphered and a password must fit.
  virtual bool Encrypted() const = 0;
  // The item's authentication code is compared in place of its CRC-32.
  virtual bool Authenticated() const = 0;
  // An authenticated item whose CRC-32 is stored as well: both are compared.
  virtual bool CrcStoredToo() const { return false; }
  // From the stream's position (the start of the encryption header): takes
  // the encryption's overhead off packedSize and finds a password that fits
  // the header. False when the item is skipped; else the stream stands at
  // the enciphered data.
  virtual bool CheckPassword(TStream& archive, const TLocalCheckFields& local,
                             int64_t& packedSize) = 0;
  // After the data failed its checks: true when another password was given,
  // to check and decode the item with once more.
  virtual bool AskForAnotherPassword() = 0;
  // Reads the authentication code at the stream's position and compares it
  // with the one computed over the enciphered data.
  virtual bool Authenticate(TStream& archive) = 0;
};

// What the decoding produced: the size and the CRC-32 of the output.
struct TDecodeTally {
  int64_t produced = 0;
  TCrc32 crc;
};

}  // namespace za
