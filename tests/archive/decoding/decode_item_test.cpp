// One item decoded on its own, from an archive in memory into a recording
// target: what the component's extraction cannot show, such as what reaches
// the target of a failing item or what the decipher is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/decoding/decode.h"
#include "archive/format/dir_manager.h"
#include "tests/support/recording_target.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

using test::Bytes;
using test::RecordingTarget;
using test::ZipEntry;

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// An archive of one item in memory, its directory read, and the buffers
// decoding keeps from one call to the next.
class OneItemArchive {
 public:
  explicit OneItemArchive(const ZipEntry& entry)
      : stream_(test::ZipWriter().Add(entry).Build().bytes), directory_(stream_, {}) {
    directory_.ReadDirectory();
  }

  bool Decode(TDecodeTarget& target, TItemDecipher* decipher = nullptr,
              bool keepFailedData = false) {
    const TDirItem& item = directory_.Items().ItemAt(0);
    stream_.Seek(static_cast<int64_t>(item.HeaderOffset()));
    return DecodeItem(stream_, item, decipher, buffers_, target,
                      {directory_.CentralDirStart, keepFailedData});
  }
  // Where the item's data begins: behind its local header and name.
  int64_t DataStart() const { return kLocalHeaderSize + directory_.Items().ItemAt(0).NameLength; }

 private:
  TMemoryStream stream_;
  TZADirManager directory_;
  TDecodeBuffers buffers_;
};

TEST(DecodeItemTest, OutputIsCheckedAgainstTheItemAndStopsAtItsDeclaredSize) {
  const Bytes content = Pattern(100000);
  const std::string text = Text(content);
  ZipEntry wrongCrc = test::StoredEntry("c", text);
  wrongCrc.crc32 = 0x12345678;
  ZipEntry declaredShorter = test::StoredEntry("s", text);
  declaredShorter.uncompressedSize = 70000;
  ZipEntry inflatesPastItsSize = test::DeflatedEntry("d", text);
  inflatesPastItsSize.uncompressedSize = 1000;
  ZipEntry declaredLonger = test::DeflatedEntry("l", text);
  declaredLonger.uncompressedSize = 100001;
  const size_t kAll = content.size();
  const struct {
    const char* what;
    ZipEntry entry;
    bool keepFailedData;
    size_t capacity;  // of the target
    bool passed;
    size_t output;  // bytes the target took, the first ones of content
  } cases[] = {
      {"stored", test::StoredEntry("s", text), false, SIZE_MAX, true, kAll},
      {"deflated", test::DeflatedEntry("d", text), false, SIZE_MAX, true, kAll},
      // The data is all there; only the check fails.
      {"CRC-32 mismatch", wrongCrc, false, SIZE_MAX, false, kAll},
      // Stored data goes out in pieces of 65,535 bytes: the second runs past.
      {"stored data past its declared size", declaredShorter, false, SIZE_MAX, false, 65535},
      {"deflated data past its declared size", inflatesPastItsSize, false, SIZE_MAX, false, 0},
      {"failed data kept past its declared size", declaredShorter, true, SIZE_MAX, false, kAll},
      {"declared size one byte more than the data", declaredLonger, false, SIZE_MAX, false, kAll},
      {"target full after one stored piece", test::StoredEntry("s", text), false, 90000, false,
       65535},
      {"target full before the first inflated byte", test::DeflatedEntry("d", text), false, 10,
       false, 0},
  };
  for (const auto& c : cases) {
    OneItemArchive archive(c.entry);
    RecordingTarget target;
    target.capacity = c.capacity;
    EXPECT_EQ(archive.Decode(target, nullptr, c.keepFailedData), c.passed) << c.what;
    ASSERT_EQ(target.output.size(), c.output) << c.what;
    EXPECT_TRUE(std::equal(target.output.begin(), target.output.end(), content.begin())) << c.what;
    EXPECT_EQ(target.rewinds, 0) << c.what;
  }
}

TEST(DecodeItemTest, StoredDataAcrossTheReadAheadBlockAndChunkEndsDecodes) {
  // The local header, the name and the data are read in one archive block
  // as far as they fit it; the rest comes from the stream, in chunks that a
  // second thread reads ahead when there are several.
  const size_t inBlock = static_cast<size_t>(TArchiveBlock::kSize) - kLocalHeaderSize -
                         1;  // data behind a one-letter name
  const size_t chunk = static_cast<size_t>(kDecodeChunkSize);
  for (const size_t size : {inBlock - 1, inBlock, inBlock + 1, chunk, chunk + 1}) {
    const Bytes content = Pattern(size);
    OneItemArchive archive(test::StoredEntry("x", Text(content)));
    RecordingTarget target;
    EXPECT_TRUE(archive.Decode(target)) << size;
    EXPECT_TRUE(target.output == content) << size;
  }
}

// Counts the reads that reach the archive, and the bytes they take.
class CountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  int64_t Read(void* buffer, int64_t count) override {
    ++reads;
    const int64_t got = TMemoryStream::Read(buffer, count);
    bytes += std::max<int64_t>(got, 0);
    return got;
  }
  int reads = 0;
  int64_t bytes = 0;
};

// Items decoded one after another through the same buffers share the block
// of the archive read last, in whatever order they come: each gives what it
// gives decoded alone, and side by side in archive order many small items
// cost one read. Items larger than the block, stored and deflated, sit
// among them, and the last small ones end close to the directory.
TEST(DecodeItemTest, ItemsSideBySideShareOneReadAndDecodeAsAlone) {
  test::ZipWriter writer;
  std::vector<Bytes> contents;
  const size_t kSmallItems = 400;
  for (size_t i = 0; i < kSmallItems + 3; ++i) {
    const bool large = i == 7 || i == 150 || i == 151;
    const size_t size = large ? static_cast<size_t>(TArchiveBlock::kSize) + 1000 + i : i * 7 % 2000;
    Bytes content = Pattern(size);
    if (!content.empty()) content[0] = static_cast<uint8_t>(i);
    const std::string name = "item" + std::to_string(i);
    writer.Add(i % 2 == 0 ? test::StoredEntry(name, Text(content))
                          : test::DeflatedEntry(name, Text(content)));
    contents.push_back(std::move(content));
  }
  CountingStream stream(writer.Build().bytes);
  TZADirManager directory(stream, {});
  directory.ReadDirectory();
  const int32_t count = directory.Items().Count();
  ASSERT_EQ(count, static_cast<int32_t>(contents.size()));

  const auto decode = [&](TDecodeBuffers& buffers, int32_t index) {
    const TDirItem& item = directory.Items().ItemAt(index);
    stream.Seek(static_cast<int64_t>(item.HeaderOffset()));
    RecordingTarget target;
    EXPECT_TRUE(DecodeItem(stream, item, nullptr, buffers, target, {directory.CentralDirStart}))
        << index;
    EXPECT_TRUE(target.output == contents[static_cast<size_t>(index)]) << index;
  };
  std::vector<int32_t> archiveOrder(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) archiveOrder[static_cast<size_t>(i)] = i;
  std::vector<int32_t> reversed(archiveOrder.rbegin(), archiveOrder.rend());
  std::vector<int32_t> strided;
  for (int32_t start = 0; start < 5; ++start)
    for (int32_t i = start; i < count; i += 5) strided.push_back(i);

  // Each order is an item loop of its own, which starts with the block
  // forgotten. In any order the archive is read about once: an item out of
  // order is read alone, not with a block of the items after it each time.
  TDecodeBuffers shared;
  for (const auto* order : {&archiveOrder, &reversed, &strided, &archiveOrder}) {
    shared.Block().Forget();
    stream.reads = 0;
    stream.bytes = 0;
    for (const int32_t index : *order) decode(shared, index);
    if (order == &archiveOrder) EXPECT_LT(stream.reads, static_cast<int>(kSmallItems / 20));
    EXPECT_LT(stream.bytes, 2 * stream.Size());
  }
}

// A stand-in cipher: a one-byte header, then every byte plus the key byte,
// then, when authenticated, a 4-byte code: the sum of the deciphered bytes.
// It records what decoding hands it.
class StandInDecipher : public TItemDecipher {
 public:
  static constexpr int64_t kCodeLength = 4;

  static Bytes Encipher(const Bytes& plain, uint8_t key, bool withCode) {
    Bytes packed{0xEE};
    uint32_t sum = 0;
    for (const uint8_t b : plain) {
      packed.push_back(static_cast<uint8_t>(b + key));
      sum += b;
    }
    const auto* code = reinterpret_cast<const uint8_t*>(&sum);
    if (withCode) packed.insert(packed.end(), code, code + sizeof sum);
    return packed;
  }

  bool Encrypted() const override { return true; }
  bool Authenticated() const override { return authenticated; }
  bool CheckPassword(TStream& archive, const TLocalCheckFields&, int64_t& packedSize) override {
    headerPositions.push_back(archive.Position());
    uint8_t header = 0;
    archive.ReadBuffer(&header, 1);
    packedSize -= 1 + (authenticated ? kCodeLength : 0);
    sum_ = 0;
    return !skip;
  }
  bool AskForAnotherPassword() override {
    if (keys.size() < 2) return false;
    keys.erase(keys.begin());
    return true;
  }
  void DecryptChunk(uint8_t* data, size_t count) override {
    received.insert(received.end(), data, data + count);
    for (size_t i = 0; i < count; ++i) {
      data[i] = static_cast<uint8_t>(data[i] - keys.front());
      sum_ += data[i];
    }
  }
  bool Authenticate(TStream& archive) override {
    codePositions.push_back(archive.Position());
    uint32_t code = 0;
    archive.ReadBuffer(&code, sizeof code);
    return code == sum_;
  }

  std::vector<uint8_t> keys;  // the first, then one more for each request
  bool authenticated = false;
  bool skip = false;
  std::vector<int64_t> headerPositions;
  std::vector<int64_t> codePositions;
  Bytes received;  // every byte handed to DecryptChunk, as it came

 private:
  uint32_t sum_ = 0;
};

TEST(DecodeItemTest, DecipherGetsExactlyTheEncipheredDataOfEachAttempt) {
  constexpr uint8_t kKey = 0x5A;
  const Bytes content = Pattern(static_cast<size_t>(kDecodeChunkSize) + 1000);
  const struct {
    const char* what;
    bool deflated;
    bool authenticated;
    bool crcRight;  // an authenticated item's CRC-32 is not looked at
    std::vector<uint8_t> keys;
    bool skip;
    bool keepFailedData;
    bool passed;
    int attempts;  // password checks
    int rewinds;
  } cases[] = {
      {"stored over two chunks", false, false, true, {kKey}, false, false, true, 1, 0},
      {"deflated", true, false, true, {kKey}, false, false, true, 1, 0},
      {"authenticated by its code", true, true, false, {kKey}, false, false, true, 1, 0},
      {"wrong key, then the right one", false, false, true, {1, kKey}, false, false, true, 2, 1},
      {"wrong key, no other given", false, false, true, {1}, false, false, false, 1, 0},
      {"wrong key with failed data kept", false, false, true, {1, kKey}, false, true, false, 1, 0},
      {"skipped at the password check", false, false, true, {kKey}, true, false, false, 1, 0},
  };
  for (const auto& c : cases) {
    const Bytes packed = c.deflated ? test::Deflate(content) : content;
    ZipEntry entry = c.deflated ? test::DeflatedEntry("e", "") : test::StoredEntry("e", "");
    entry.flags = 1;
    entry.data = StandInDecipher::Encipher(packed, kKey, c.authenticated);
    entry.crc32 = c.crcRight ? test::Crc32Of(content) : 0;
    entry.uncompressedSize = static_cast<uint32_t>(content.size());
    OneItemArchive archive(entry);
    StandInDecipher decipher;
    decipher.keys = c.keys;
    decipher.authenticated = c.authenticated;
    decipher.skip = c.skip;
    RecordingTarget target;

    EXPECT_EQ(archive.Decode(target, &decipher, c.keepFailedData), c.passed) << c.what;
    // Each attempt starts at the header and deciphers the data alone: not
    // the header, not the code behind it.
    const int64_t header = archive.DataStart();
    EXPECT_EQ(decipher.headerPositions, std::vector<int64_t>(c.attempts, header)) << c.what;
    const Bytes enciphered(entry.data.begin() + 1, entry.data.begin() + 1 + packed.size());
    Bytes expected;
    for (int attempt = 0; attempt < (c.skip ? 0 : c.attempts); ++attempt)
      expected.insert(expected.end(), enciphered.begin(), enciphered.end());
    EXPECT_TRUE(decipher.received == expected) << c.what;
    if (c.authenticated) {
      const int64_t code = header + 1 + static_cast<int64_t>(packed.size());
      EXPECT_EQ(decipher.codePositions, std::vector<int64_t>{code}) << c.what;
    }
    EXPECT_EQ(target.rewinds, c.rewinds) << c.what;
    if (c.passed) {
      EXPECT_TRUE(target.output == content) << c.what;
    }
  }
}

}  // namespace
}  // namespace za
