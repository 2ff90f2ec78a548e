// Items whose records share bytes: the local header with its name and extra
// field, the data and the data descriptor all count.
#include "archive/format/item_overlap.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/format/zip_records.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

// A memory stream that counts the reads made of it.
class CountingStream : public TMemoryStream {
 public:
  explicit CountingStream(std::vector<uint8_t> bytes) : TMemoryStream(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    ++reads;
    return TMemoryStream::Read(buffer, count);
  }
  int reads = 0;
};

// "first" carries an extra field; "second" a descriptor with its signature,
// "third" one without; "fourth" lies right behind that.
ZipLayout FourItems() {
  ZipEntry first = StoredEntry("first", "1111");
  first.localExtra = ExtraField(0x5455, Bytes{1, 0, 0, 0, 0});
  ZipEntry second = StoredEntry("second", "2222");
  second.dataDescriptor = true;
  ZipEntry third = StoredEntry("third", "3333");
  third.dataDescriptor = true;
  third.descriptorSignature = false;
  return ZipWriter().Add(first).Add(second).Add(third).Add(StoredEntry("fourth", "4444")).Build();
}

std::optional<std::pair<int32_t, int32_t>> OverlapIn(const Bytes& bytes) {
  TempDir dir;
  auto archive = OpenBytes(dir, bytes);
  CountingStream stream(bytes);
  const auto overlap = FindOverlappingItems(ItemsOf(*archive), stream);
  if (!overlap) return std::nullopt;
  return std::make_pair(overlap->first, overlap->second);
}

TEST(ItemOverlapTest, EveryPartOfARecordCounts) {
  const ZipLayout sound = FourItems();
  // Where each part of a record begins.
  const auto name = [&](int i) { return sound.localHeaders[i] + kLocalHeaderSize; };
  const size_t firstExtra = name(0) + std::string("first").size();
  // "third" is followed by its 12-byte descriptor without signature.
  const size_t thirdDescriptor = sound.localHeaders[3] - 12;
  const struct {
    const char* what;
    int moved;     // the item whose offset is moved
    size_t to;     // where its offset then points
    int overlaps;  // the item it then overlaps, or -1
  } cases[] = {
      {"as written", 1, sound.localHeaders[1], -1},
      {"inside the fixed header", 1, sound.localHeaders[0] + 10, 0},
      {"inside the name", 1, name(0) + 2, 0},
      {"inside the extra field", 1, firstExtra + 3, 0},
      {"inside the data", 1, sound.localHeaders[1] - 2, 0},
      {"inside a signed descriptor", 2, sound.localHeaders[2] - 4, 1},
      {"inside an unsigned descriptor", 3, thirdDescriptor + 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout = FourItems();
    PutLE32(layout.bytes, layout.centralHeaders[c.moved] + kCentralLocalOffset,
            static_cast<uint32_t>(c.to));
    const auto overlap = OverlapIn(layout.bytes);
    if (c.overlaps < 0) {
      EXPECT_FALSE(overlap.has_value());
    } else {
      ASSERT_TRUE(overlap.has_value());
      EXPECT_EQ(overlap->first, c.overlaps);
      EXPECT_EQ(overlap->second, c.moved);
    }
  }
}

// A Zip64 item's descriptor holds 64-bit sizes: 24 bytes with its signature,
// 20 without; an item starting in its last 8 bytes overlaps it.
TEST(ItemOverlapTest, Zip64DescriptorCountsItsLongSizes) {
  for (const bool signature : {true, false}) {
    SCOPED_TRACE(signature ? "signed descriptor" : "unsigned descriptor");
    ZipEntry big = StoredEntry("big", "zip64 data");
    big.zip64 = true;
    big.dataDescriptor = true;
    big.descriptorSignature = signature;
    const ZipLayout sound = ZipWriter().Add(big).Add(StoredEntry("next", "data")).Build();
    const size_t descriptorEnd = sound.localHeaders[1];
    EXPECT_FALSE(OverlapIn(sound.bytes).has_value());
    for (const size_t back : {size_t{1}, size_t{8}}) {
      ZipLayout layout = sound;
      PutLE32(layout.bytes, layout.centralHeaders[1] + kCentralLocalOffset,
              static_cast<uint32_t>(descriptorEnd - back));
      const auto overlap = OverlapIn(layout.bytes);
      ASSERT_TRUE(overlap.has_value()) << back << " bytes before the descriptor's end";
      EXPECT_EQ(overlap->first, 0);
      EXPECT_EQ(overlap->second, 1);
    }
  }
}

// Small items packed together are checked with one read of the headers,
// not one per item.
TEST(ItemOverlapTest, HeadersCloseTogetherAreReadInOneWindow) {
  ZipWriter writer;
  for (int i = 0; i < 500; ++i) writer.Add(StoredEntry("item" + std::to_string(i), "data"));
  const ZipLayout layout = writer.Build();
  TempDir dir;
  auto archive = OpenBytes(dir, layout.bytes);
  CountingStream stream(layout.bytes);
  EXPECT_FALSE(FindOverlappingItems(ItemsOf(*archive), stream).has_value());
  EXPECT_LE(stream.reads, 1);
}

}  // namespace
}  // namespace za::test
