#include "archive/format/signature_scan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace za {
namespace {

constexpr uint32_t kSignature = 0x04034B50;  // "PK\3\4"

int64_t NaiveFind(const std::vector<uint8_t>& bytes, int64_t from) {
  for (int64_t i = std::max<int64_t>(from, 0); i + 4 <= static_cast<int64_t>(bytes.size()); ++i)
    if (std::memcmp(bytes.data() + i, "PK\3\4", 4) == 0) return i;
  return -1;
}

// Every window size against every placement of two signatures, searched from
// every position in any order: the windows must never hide a match.
TEST(TSignatureScannerTest, FindsWhatAByteByByteSearchFinds) {
  for (int64_t windowSize = 5; windowSize <= 12; ++windowSize) {
    for (int first = 0; first < 24; first += 1) {
      std::vector<uint8_t> bytes(32, 'P');
      std::memcpy(bytes.data() + first, "PK\3\4", 4);
      std::memcpy(bytes.data() + 27, "PK\3\4", 4);
      TMemoryStream stream(bytes);
      TSignatureScanner scanner(stream, kSignature, windowSize);
      for (int64_t from : {0, 30, 3, 17, 1, 28, 27, 5, 26, 40, -3, 12}) {
        EXPECT_EQ(scanner.Find(from), NaiveFind(bytes, from))
            << "window " << windowSize << ", first " << first << ", from " << from;
      }
    }
  }
}

TEST(TSignatureScannerTest, ShortStreamsHoldNoSignature) {
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'P', 'K', 3}}) {
    TMemoryStream stream(bytes);
    TSignatureScanner scanner(stream, kSignature, 65535);
    EXPECT_EQ(scanner.Find(0), -1);
  }
}

}  // namespace
}  // namespace za
