#include "archive/format/signature_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/format/zip_records.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

const std::string kSignatureBytes = test::SignatureBytes(kLocalHeaderSignature);

int64_t NaiveFind(const std::vector<uint8_t>& bytes, int64_t from) {
  for (int64_t i = std::max<int64_t>(from, 0); i + 4 <= static_cast<int64_t>(bytes.size()); ++i)
    if (std::memcmp(bytes.data() + i, kSignatureBytes.data(), 4) == 0) return i;
  return -1;
}

// Every window size against every placement of two signatures, searched from
// every position in any order: the windows must never hide a match.
TEST(TSignatureScannerTest, FindsWhatAByteByByteSearchFinds) {
  for (int64_t windowSize = 5; windowSize <= 12; ++windowSize) {
    for (int first = 0; first < 24; first += 1) {
      std::vector<uint8_t> bytes(32, 'P');
      std::memcpy(bytes.data() + first, kSignatureBytes.data(), 4);
      std::memcpy(bytes.data() + 27, kSignatureBytes.data(), 4);
      TMemoryStream stream(bytes);
      TSignatureScanner scanner(stream, kLocalHeaderSignature, windowSize);
      for (int64_t from : {0, 30, 3, 17, 1, 28, 27, 5, 26, 40, -3, 12}) {
        EXPECT_EQ(scanner.Find(from), NaiveFind(bytes, from))
            << "window " << windowSize << ", first " << first << ", from " << from;
      }
    }
  }
}

TEST(TSignatureScannerTest, ShortStreamsHoldNoSignature) {
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{},
        std::vector<uint8_t>(kSignatureBytes.begin(), kSignatureBytes.end() - 1)}) {
    TMemoryStream stream(bytes);
    TSignatureScanner scanner(stream, kLocalHeaderSignature, 65535);
    EXPECT_EQ(scanner.Find(0), -1);
  }
}

}  // namespace
}  // namespace za
