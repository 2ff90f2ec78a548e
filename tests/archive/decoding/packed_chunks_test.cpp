#include "archive/decoding/packed_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace za {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kChunk = kDecodeChunkSize;

Bytes Pattern(int64_t size) {
  Bytes bytes(static_cast<size_t>(size));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 4093);
  return bytes;
}

// A stream that ends early or fails once a read reaches a given offset.
class FaultyStream : public TMemoryStream {
 public:
  enum class TFault { None, Short, Throw };
  FaultyStream(std::vector<uint8_t> bytes, int64_t faultAt, TFault fault)
      : TMemoryStream(std::move(bytes)), faultAt_(faultAt), fault_(fault) {}

  int64_t Read(void* buffer, int64_t count) override {
    if (fault_ != TFault::None && Position() + count > faultAt_) {
      if (fault_ == TFault::Throw) throw std::runtime_error("read failed");
      count = std::max<int64_t>(faultAt_ - Position(), 0);
    }
    return TMemoryStream::Read(buffer, count);
  }

 private:
  int64_t faultAt_;
  TFault fault_;
};

class CountingDecipher : public TChunkDecipher {
 public:
  void DecryptChunk(uint8_t* data, size_t count) override {
    for (size_t i = 0; i < count; ++i) data[i] ^= 0x5A;
    seen += static_cast<int64_t>(count);
  }
  int64_t seen = 0;
};

// Every size on both sides of the chunk borders, read on one thread or two:
// the chunks join up to the range, the header room in front of each is
// writable, and the stream ends just past the range.
TEST(PackedChunksTest, ChunksJoinUpToTheRangeAndTheStreamEndsPastIt) {
  const int64_t start = 100;
  for (const bool ahead : {false, true})
    for (const int64_t size : {int64_t{0}, int64_t{1}, kChunk, kChunk + 1, 3 * kChunk + 5}) {
      const Bytes bytes = Pattern(start + size + 50);
      TMemoryStream stream(bytes);
      stream.Seek(start);
      CountingDecipher decipher;
      Bytes joined;
      std::vector<int64_t> lengths;
      TCrc32 crcStart;
      crcStart.Update(bytes.data(), 3);
      {
        TPackedChunks chunks(stream, size, &decipher, 2, ahead, crcStart);
        while (chunks.Remaining() > 0) {
          TPackedChunks::TChunk chunk;
          ASSERT_TRUE(chunks.Next(chunk)) << size;
          chunk.data[-2] = chunk.data[-1] = 0;
          lengths.push_back(chunk.length);
          joined.insert(joined.end(), chunk.data, chunk.data + chunk.length);
          // Only a range read ahead is checksummed, over the deciphered bytes.
          ASSERT_EQ(chunk.crcAfter.has_value(), ahead && size > kChunk);
          if (chunk.crcAfter) {
            TCrc32 expected = crcStart;
            expected.Update(joined.data(), joined.size());
            EXPECT_EQ(chunk.crcAfter->Value(), expected.Value());
          }
        }
      }
      for (uint8_t& b : joined) b ^= 0x5A;
      EXPECT_EQ(joined, Bytes(bytes.begin() + start, bytes.begin() + start + size)) << size;
      EXPECT_EQ(decipher.seen, size);
      EXPECT_EQ(stream.Position(), start + size) << size;
      for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], kChunk);
    }
}

// Chunks read ahead and never taken leave the stream where the taken ones end.
TEST(PackedChunksTest, EndingEarlyLeavesTheStreamPastTheChunksTaken) {
  TMemoryStream stream(Pattern(4 * kChunk));
  {
    TPackedChunks chunks(stream, 4 * kChunk, nullptr, 0, true);
    TPackedChunks::TChunk chunk;
    ASSERT_TRUE(chunks.Next(chunk));
    EXPECT_EQ(chunks.Remaining(), 3 * kChunk);
  }
  EXPECT_EQ(stream.Position(), kChunk);
}

// A decipher that raises an error once it has seen a given number of bytes.
class FailingDecipher : public TChunkDecipher {
 public:
  explicit FailingDecipher(int64_t failAt) : failAt_(failAt) {}
  void DecryptChunk(uint8_t*, size_t count) override {
    seen_ += static_cast<int64_t>(count);
    if (seen_ > failAt_) throw std::runtime_error("decipher failed");
  }

 private:
  int64_t failAt_;
  int64_t seen_ = 0;
};

// A stream that runs short fails the chunk it runs short in, and an error of
// the stream or the decipher is raised there, whether the chunk was read
// ahead or not; the stream then stands where reading one chunk after the
// other would have left it.
TEST(PackedChunksTest, FaultsSurfaceAtTheirChunk) {
  enum class TFault { ShortRead, ReadError, DecipherError };
  struct Case {
    TFault fault;
    int64_t faultAt;
    int64_t goodChunks;
    int64_t position;
  };
  for (const bool ahead : {false, true})
    for (const Case& c : {Case{TFault::ShortRead, 2 * kChunk + 7, 2, 2 * kChunk + 7},
                          Case{TFault::ReadError, kChunk + 7, 1, kChunk},
                          Case{TFault::DecipherError, kChunk + 7, 1, 2 * kChunk}}) {
      FaultyStream stream(Pattern(3 * kChunk), c.faultAt,
                          c.fault == TFault::ShortRead   ? FaultyStream::TFault::Short
                          : c.fault == TFault::ReadError ? FaultyStream::TFault::Throw
                                                         : FaultyStream::TFault::None);
      FailingDecipher decipher(c.fault == TFault::DecipherError ? c.faultAt : INT64_MAX);
      int64_t goodChunks = 0;
      bool failed = false;
      bool raised = false;
      {
        TPackedChunks chunks(stream, 3 * kChunk, &decipher, 0, ahead);
        while (chunks.Remaining() > 0 && !failed && !raised) {
          TPackedChunks::TChunk chunk;
          try {
            if (chunks.Next(chunk)) {
              ++goodChunks;
            } else {
              failed = true;
            }
          } catch (const std::runtime_error&) {
            raised = true;
          }
        }
      }
      const int fault = static_cast<int>(c.fault);
      EXPECT_EQ(goodChunks, c.goodChunks) << fault << " " << ahead;
      EXPECT_EQ(failed, c.fault == TFault::ShortRead) << fault << " " << ahead;
      EXPECT_EQ(raised, c.fault != TFault::ShortRead) << fault << " " << ahead;
      EXPECT_EQ(stream.Position(), c.position) << fault << " " << ahead;
    }
}

}  // namespace
}  // namespace za
