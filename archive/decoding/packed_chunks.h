#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "archive/decoding/crc32.h"
#include "archive/decoding/decode_stages.h"
#include "archive/stream.h"

namespace za {

// The packed bytes of one item, from the stream's current position, handed
// out in chunks of kDecodeChunkSize (the last one shorter), each deciphered
// when a decipher is given.
//
// A range of more than one chunk may be read and deciphered one chunk ahead
// on a second thread, so that reading and deciphering overlap with inflating
// and writing on the calling thread; the calling thread alone decodes, writes
// and reports. Asked to, that thread also keeps the CRC-32 of the bytes
// handed out, for stored data, whose output is the deciphered range. While
// chunks are handed out the reading thread alone uses the stream and the
// decipher. When the object ends, the stream stands just past the chunks
// handed out, as if they had been read one after the other; a chunk read
// ahead and not taken is forgotten, but the decipher has seen it, which
// matters to no one: the item has then failed or been cancelled. Where no
// thread can be started, every chunk is read on the calling thread.
class TPackedChunks {
 public:
  // One chunk handed out.
  struct TChunk {
    uint8_t* data = nullptr;  // valid until the next chunk is asked for
    int64_t length = 0;
    // With checksums, when read ahead: the CRC-32 from the start value given
    // over every chunk up to this one's end.
    std::optional<TCrc32> crcAfter;
  };

  // headerRoom: bytes in front of every chunk that the caller may write to.
  // mayReadAhead: a range of more than one chunk is read on a second thread.
  // crcStart: the CRC-32 to continue over the range when read ahead; none
  // keeps no checksum.
  TPackedChunks(TStream& source, int64_t packedSize, TChunkDecipher* decipher, size_t headerRoom,
                bool mayReadAhead, std::optional<TCrc32> crcStart = std::nullopt);
  ~TPackedChunks();
  TPackedChunks(const TPackedChunks&) = delete;
  TPackedChunks& operator=(const TPackedChunks&) = delete;

  // Bytes of the range not handed out yet.
  int64_t Remaining() const { return remaining_; }
  // The next chunk (Remaining() > 0). False when the stream ran short. An
  // error raised by the stream or the decipher is raised here, for the chunk
  // it happened in.
  bool Next(TChunk& chunk);

 private:
  struct TSlot {
    std::unique_ptr<uint8_t[]> buffer;
    int64_t length = 0;
    int64_t got = 0;
    std::exception_ptr error;
    std::optional<TCrc32> crcAfter;  // set by the reading thread only
    bool filled = false;
  };

  // Reads and deciphers length bytes into the slot.
  void Fill(TSlot& slot, int64_t length);
  // The reading thread: every chunk in turn, each into the slot the caller
  // has given back.
  void ReadAhead();

  TStream& source_;
  TChunkDecipher* decipher_;
  const size_t headerRoom_;
  std::optional<TCrc32> crc_;  // the reading thread's running checksum
  const int64_t start_;
  const int64_t packedSize_;
  int64_t remaining_;
  int64_t handedOut_ = 0;  // bytes of the chunks handed out, as read
  uint64_t chunksHandedOut_ = 0;
  TSlot slots_[2];

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool readerDone_ = false;  // the reading thread has read all it will
  std::thread reader_;
};

}  // namespace za
