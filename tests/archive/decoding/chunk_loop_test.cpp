#include "archive/decoding/chunk_loop.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/recording_target.h"

namespace za {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

Bytes Noise(size_t size) {
  std::mt19937 random(12345);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Raw deflate data (no zlib header or trailer), as ZIP items hold it.
Bytes RawDeflate(const Bytes& input, int level = Z_BEST_COMPRESSION) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&stream, input.size()));
  stream.next_in = const_cast<uint8_t*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The Adler-32 trailer of the zlib format for this content, big-endian.
Bytes AdlerTrailer(const Bytes& content) {
  const auto adler =
      static_cast<uint32_t>(adler32(1, content.data(), static_cast<uInt>(content.size())));
  return {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
          static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

uint32_t Crc(const Bytes& bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

using test::RecordingTarget;

struct Decoded {
  bool ok;
  TDecodeTally tally;
};

Decoded Decode(const Bytes& packed, uint16_t method, RecordingTarget& target,
               TChunkDecipher* decipher = nullptr, int64_t packedSize = -1) {
  TMemoryStream source(packed);
  Decoded d{};
  d.ok = DecodeChunks(source, packedSize < 0 ? static_cast<int64_t>(packed.size()) : packedSize,
                      method, decipher, target, d.tally);
  return d;
}

TEST(ChunkLoopTest, StoredDataGoesOutInPiecesOfAtMost65535Bytes) {
  const Bytes content = Pattern(200000);
  RecordingTarget target;
  const Decoded d = Decode(content, kMethodStored, target);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(target.output, content);
  EXPECT_EQ(d.tally.produced, 200000);
  EXPECT_EQ(d.tally.crc.Value(), Crc(content));
  EXPECT_EQ(target.progress, (std::vector<int64_t>{65535, 131070, 196605, 200000}));
}

TEST(ChunkLoopTest, EmptyItemReadsNoChunkAndReportsNothing) {
  for (const uint16_t method : {kMethodStored, kMethodDeflated}) {
    RecordingTarget target;
    const Decoded d = Decode({}, method, target);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.tally.produced, 0);
    EXPECT_EQ(d.tally.crc.Value(), 0u);
    EXPECT_TRUE(target.progress.empty());
  }
}

TEST(ChunkLoopTest, InflatesItemsAcrossChunkAndOutputBufferBorders) {
  const struct {
    const char* what;
    Bytes content;
  } cases[] = {
      {"one byte more than the output buffer", Pattern(kInflateOutputSize + 1)},
      {"packed data over several chunks", Noise(2 * kDecodeChunkSize + 5000)},
      {"several output buffers from one chunk", Bytes(5 * kInflateOutputSize, 'x')},
      {"a few bytes", Bytes{'h', 'i'}},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    const Decoded d = Decode(RawDeflate(c.content), kMethodDeflated, target);
    EXPECT_TRUE(d.ok) << c.what;
    EXPECT_TRUE(target.output == c.content) << c.what;
    EXPECT_EQ(d.tally.produced, static_cast<int64_t>(c.content.size())) << c.what;
    EXPECT_EQ(d.tally.crc.Value(), Crc(c.content)) << c.what;
  }
}

TEST(ChunkLoopTest, BytesBehindTheDeflateStreamFailFromFourOn) {
  const Bytes content = Pattern(1000);
  for (size_t extra = 1; extra <= 6; ++extra) {
    Bytes packed = RawDeflate(content);
    packed.insert(packed.end(), extra, 0xA5);
    RecordingTarget target;
    const Decoded d = Decode(packed, kMethodDeflated, target);
    EXPECT_EQ(d.ok, extra < 4) << extra << " extra bytes";
    if (d.ok) {
      EXPECT_EQ(target.output, content);
    }
  }
}

TEST(ChunkLoopTest, ProgressComesBeforeEachInflateCall) {
  constexpr int64_t kOut = kInflateOutputSize;
  const struct {
    const char* what;
    Bytes content;
    std::vector<int64_t> progress;
  } cases[] = {
      {"a few bytes", Bytes{'h', 'i'}, {0}},
      {"one byte more than the output buffer: the last byte comes from a second call",
       Pattern(kInflateOutputSize + 1),
       {0, kOut}},
      {"exactly two output buffers: a third call finds nothing more",
       Bytes(2 * kInflateOutputSize, 'x'),
       {0, kOut, 2 * kOut}},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    const Decoded d = Decode(RawDeflate(c.content), kMethodDeflated, target);
    EXPECT_TRUE(d.ok) << c.what;
    EXPECT_EQ(target.progress, c.progress) << c.what;
    EXPECT_EQ(target.output.size(), c.content.size()) << c.what;
  }
}

// A deflate stream of exactly `packedSize` bytes, made of stored blocks (a
// 5-byte header, then up to 65,535 bytes as they are); `content` gets what
// it inflates to.
Bytes StoredDeflateOfSize(size_t packedSize, Bytes& content) {
  constexpr size_t kBlockHeader = 5;
  constexpr size_t kMaxBlock = 65535;
  const size_t blocks = (packedSize + kBlockHeader + kMaxBlock - 1) / (kBlockHeader + kMaxBlock);
  content = Noise(packedSize - blocks * kBlockHeader);
  Bytes packed;
  for (size_t at = 0; at < content.size(); at += kMaxBlock) {
    const size_t length = std::min(kMaxBlock, content.size() - at);
    const bool last = at + length == content.size();
    packed.insert(packed.end(), {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(length),
                                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(~length),
                                 static_cast<uint8_t>(~length >> 8)});
    packed.insert(packed.end(), content.begin() + at, content.begin() + at + length);
  }
  EXPECT_EQ(packed.size(), packedSize);
  return packed;
}

TEST(ChunkLoopTest, FourBytesBehindTheStreamPassOnlyAsItsAdler32) {
  const Bytes small = Pattern(1000);
  const Bytes smallPacked = RawDeflate(small);
  // The deflate stream ends two bytes before the end of the first chunk (the
  // synthetic header takes the other two), so the trailer is split over two.
  Bytes large;
  const Bytes largePacked = StoredDeflateOfSize(kDecodeChunkSize - 2, large);
  Bytes wrongAdler = AdlerTrailer(small);
  wrongAdler[0] ^= 1;
  const struct {
    const char* what;
    const Bytes& content;
    const Bytes& packed;
    Bytes behind;
    bool ok;
  } cases[] = {
      {"the Adler-32", small, smallPacked, AdlerTrailer(small), true},
      {"the Adler-32 and two bytes more", small, smallPacked,
       Concat(AdlerTrailer(small), {0xA5, 0xA5}), true},
      {"the Adler-32 with one bit off", small, smallPacked, wrongAdler, false},
      {"the Adler-32 over a chunk border", large, largePacked, AdlerTrailer(large), true},
      {"three bytes over a chunk border", large, largePacked, {1, 2, 3}, true},
      {"four other bytes over a chunk border", large, largePacked, {1, 2, 3, 4}, false},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    const Decoded d = Decode(Concat(c.packed, c.behind), kMethodDeflated, target);
    EXPECT_EQ(d.ok, c.ok) << c.what;
    if (d.ok) {
      EXPECT_TRUE(target.output == c.content) << c.what;
    }
  }
}

TEST(ChunkLoopTest, DamagedOrMissingDataFails) {
  const Bytes deflated = RawDeflate(Pattern(5000));
  Bytes badBlock = deflated;
  badBlock[0] = 0xFF;  // block type 3 does not exist
  const struct {
    const char* what;
    Bytes packed;
    uint16_t method;
    int64_t packedSize;
  } cases[] = {
      {"bad block type", badBlock, kMethodDeflated, -1},
      {"packed size beyond the stream", Pattern(100), kMethodStored, 101},
      {"unknown method", Pattern(100), 12, -1},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    EXPECT_FALSE(Decode(c.packed, c.method, target, nullptr, c.packedSize).ok) << c.what;
  }
}

TEST(ChunkLoopTest, TruncatedDeflateStreamProducesTooLittleWithoutFailing) {
  const Bytes content = Noise(300000);
  Bytes packed = RawDeflate(content);
  packed.resize(packed.size() / 2);
  RecordingTarget target;
  const Decoded d = Decode(packed, kMethodDeflated, target);
  EXPECT_TRUE(d.ok);  // the size check of the item catches it
  EXPECT_LT(d.tally.produced, static_cast<int64_t>(content.size()));
}

TEST(ChunkLoopTest, CancelAndGivenUpWritesStopEarlyWithoutFailure) {
  const Bytes content = Pattern(3 * kDecodeChunkSize);
  const Bytes deflated = RawDeflate(content);
  for (const uint16_t method : {kMethodStored, kMethodDeflated}) {
    const Bytes& packed = method == kMethodStored ? content : deflated;
    // In the first chunk, and for stored data (reported piece by piece, 17 a
    // chunk) also on the first chunk's last piece and in the middle of the
    // second, read ahead.
    const std::vector<int> cancelPoints =
        method == kMethodStored ? std::vector<int>{2, 17, 20} : std::vector<int>{2};
    for (const int cancelAt : cancelPoints) {
      RecordingTarget cancelling;
      cancelling.cancelAtReport = cancelAt;
      const Decoded d = Decode(packed, method, cancelling);
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(cancelling.progress.size(), static_cast<size_t>(cancelAt)) << method;
      EXPECT_LT(cancelling.output.size(), content.size()) << method;
      // The tally covers what was counted, also when the chunk was checksummed ahead.
      const Bytes counted(content.begin(), content.begin() + d.tally.produced);
      EXPECT_EQ(d.tally.crc.Value(), Crc(counted)) << method << " " << cancelAt;
    }

    RecordingTarget fullDisk;
    fullDisk.giveUpWrites = true;
    const Decoded d = Decode(packed, method, fullDisk);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(fullDisk.progress.size(), 1u) << method;
    EXPECT_TRUE(fullDisk.output.empty()) << method;
    if (method == kMethodStored) {
      const Bytes counted(content.begin(), content.begin() + d.tally.produced);
      EXPECT_EQ(d.tally.crc.Value(), Crc(counted));
    }
  }
}

// A stand-in cipher: exclusive or with a running key, carried across chunks.
class XorDecipher : public TChunkDecipher {
 public:
  void DecryptChunk(uint8_t* data, size_t count) override {
    for (size_t i = 0; i < count; ++i) data[i] ^= static_cast<uint8_t>(position_++ * 31);
  }

 private:
  uint64_t position_ = 0;
};

TEST(ChunkLoopTest, DecipherSeesEveryPackedByteBeforeDecoding) {
  const Bytes content = Noise(kDecodeChunkSize + 777);
  for (const uint16_t method : {kMethodStored, kMethodDeflated}) {
    Bytes packed = method == kMethodStored ? content : RawDeflate(content);
    XorDecipher encipher;
    encipher.DecryptChunk(packed.data(), packed.size());
    XorDecipher decipher;
    RecordingTarget target;
    const Decoded d = Decode(packed, method, target, &decipher);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.tally.crc.Value(), Crc(content)) << method;
  }
}

}  // namespace
}  // namespace za
