// The CRC-32 of the build's backend against zlib's, the reference.
#include "archive/decoding/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace za {
namespace {

std::vector<uint8_t> Noise(size_t size) {
  std::mt19937 random(777);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

uint32_t ZlibCrc(const uint8_t* data, size_t count) {
  return static_cast<uint32_t>(crc32_z(0, data, count));
}

TEST(Crc32Test, EqualsZlibForEveryLengthAndAlignment) {
  constexpr size_t kLengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 4096, 1048576 + 3};
  constexpr size_t kStarts[] = {0, 1, 3, 7, 8, 13};
  const auto bytes = Noise(1048576 + 3 + 16);
  for (const size_t length : kLengths) {
    for (const size_t start : kStarts) {
      TCrc32 crc;
      crc.Update(bytes.data() + start, length);
      EXPECT_EQ(crc.Value(), ZlibCrc(bytes.data() + start, length))
          << length << " bytes from offset " << start;
    }
  }
}

TEST(Crc32Test, ChainedUpdatesEqualOneUpdate) {
  const auto bytes = Noise(200000);
  const struct {
    const char* what;
    std::vector<size_t> pieces;
  } cases[] = {
      {"byte by byte, then the rest", {1, 1, 1, 1, 199996}},
      {"odd pieces", {15, 49, 63, 1, 65535, 3, 134334}},
      {"empty pieces between", {0, 100, 0, 0, 199900, 0}},
      {"stored-data pieces", {65535, 65535, 65535, 3395}},
  };
  const uint32_t whole = ZlibCrc(bytes.data(), bytes.size());
  for (const auto& c : cases) {
    TCrc32 crc;
    size_t at = 0;
    for (const size_t piece : c.pieces) {
      crc.Update(bytes.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(at, bytes.size()) << c.what;
    EXPECT_EQ(crc.Value(), whole) << c.what;
  }
}

TEST(Crc32Test, KnownValues) {
  const struct {
    const char* text;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const auto& c : cases) {
    TCrc32 crc;
    crc.Update(reinterpret_cast<const uint8_t*>(c.text), std::char_traits<char>::length(c.text));
    EXPECT_EQ(crc.Value(), c.crc) << c.text;
  }
}

}  // namespace
}  // namespace za
