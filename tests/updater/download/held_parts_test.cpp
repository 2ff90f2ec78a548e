// The record of the parts a cut run left: written, read back, and never
// taken for more than what was written.
#include "updater/download/held_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tervane {
namespace {

class HeldPartsRecord : public ::testing::Test {
 protected:
  std::string path() const { return za::test::Utf8Path(scratch_ / kHeldPartsName); }
  void write(const std::string& text) {
    za::test::WriteFileBytes(scratch_ / kHeldPartsName,
                             std::vector<uint8_t>(text.begin(), text.end()));
  }

  za::test::TempDir scratch_;
  const HeldParts head_{std::string(64, 'a'), 5000, "Mon, 14 Dec 2026 09:00:00 GMT", {}};
};

TEST_F(HeldPartsRecord, PartsAddedAreReadBack) {
  ASSERT_TRUE(startHeldParts(path(), head_));
  ASSERT_TRUE(addHeldPart(path(), {4000, 1000}));
  ASSERT_TRUE(addHeldPart(path(), {0, 300}));
  const std::optional<HeldParts> read = readHeldParts(path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->archiveSha256, head_.archiveSha256);
  EXPECT_EQ(read->size, 5000);
  EXPECT_EQ(read->validator, head_.validator);
  EXPECT_EQ(read->ranges, (std::vector<ByteRange>{{4000, 1000}, {0, 300}}));
  EXPECT_TRUE(read->holds({4200, 800}));
  EXPECT_FALSE(read->holds({200, 200}));  // only in part
  // Started again, the record holds nothing.
  ASSERT_TRUE(startHeldParts(path(), head_));
  EXPECT_TRUE(readHeldParts(path())->ranges.empty());
}

// What a range still lacks, for pieces held in any order, overlapping or
// not.
TEST(HeldPartsMissing, GapsBetweenHeldPiecesInOrder) {
  const HeldParts held{"", 10000, "W", {{600, 100}, {0, 100}, {100, 50}, {650, 100}, {900, 50}}};
  const struct {
    ByteRange range;
    std::vector<ByteRange> missing;
  } cases[] = {
      {{0, 150}, {}},                                    // two pieces side by side
      {{0, 1000}, {{150, 450}, {750, 150}, {950, 50}}},  // gaps between and after
      {{620, 100}, {}},                                  // inside overlapping pieces
      {{2000, 10}, {{2000, 10}}},                        // none held
      {{50, 600}, {{150, 450}}},                         // from inside a piece
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.range.first) + "+" + std::to_string(c.range.length));
    EXPECT_EQ(held.missingIn(c.range), c.missing);
    EXPECT_EQ(held.holds(c.range), c.missing.empty());
  }
}

// A record that is not one is none; a part's line cut short or outside the
// archive claims nothing.
TEST_F(HeldPartsRecord, WhatWasNotWrittenWholeIsNotHeld) {
  const std::string head = "tervane-parti 1\n" + head_.archiveSha256 + "\n5000\nW\n";
  const struct {
    const char* name;
    std::string text;
    bool record;
    std::vector<ByteRange> ranges;
  } cases[] = {
      {"another heading", "tervane-parti 2\n" + head.substr(16), false, {}},
      {"no validator", "tervane-parti 1\n" + head_.archiveSha256 + "\n5000\n\n", false, {}},
      {"no size", "tervane-parti 1\n" + head_.archiveSha256 + "\nmolti\nW\n", false, {}},
      {"a line cut short", head + "0 100\n200", true, {{0, 100}}},
      {"outside the archive", head + "4900 101\n-1 5\n10 0\n", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text);
    const std::optional<HeldParts> read = readHeldParts(path());
    ASSERT_EQ(read.has_value(), c.record);
    if (read) {
      EXPECT_EQ(read->ranges, c.ranges);
    }
  }
}

}  // namespace
}  // namespace tervane
