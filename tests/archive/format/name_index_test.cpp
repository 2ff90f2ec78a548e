#include <gtest/gtest.h>

#include "archive/format/hashed_string_list.h"
#include "archive/format/string_hash.h"

namespace za {
namespace {

// Names whose rotate-and-xor hash is the same (here all 0) must not share
// one chain: an archive of such names would take quadratic time to read.
TEST(TZAStringHashTest, NamesCraftedToCollideInASimpleHashSpreadOverTheBuckets) {
  TZAHashedStringList list;
  constexpr int kNames = 200000;
  // Absent, with the same simple hash; the empty string would be looked up
  // without the table.
  const std::u16string sameSimpleHash{0x3F00, 0xFC00};
  for (int i = 0; i < kNames; ++i) {
    const char16_t a = static_cast<char16_t>(0x100 + i % 0x3E00);
    const char16_t b = static_cast<char16_t>(0x100 + i / 0x3E00);
    // (a <<< 2) ^ (a << 2) ... : pairs (x, x << 2) cancel to 0.
    list.Add(std::u16string{a, static_cast<char16_t>(a << 2), b, static_cast<char16_t>(b << 2)});
    ASSERT_EQ(list.IndexOf(sameSimpleHash), -1);
  }
  EXPECT_EQ(list.Count(), kNames);
}

TEST(TZAStringHashTest, NewestEntryOfAKeyIsFoundFirstAndRemovedFirst) {
  TZAStringHash hash(7);
  hash.Add(u"a.txt", 1);
  hash.Add(u"a.txt", 5);
  hash.Add(u"b.txt", 2);
  EXPECT_EQ(hash.Find(u"a.txt"), 5);
  hash.Remove(u"a.txt");
  EXPECT_EQ(hash.Find(u"a.txt"), 1);
  hash.Remove(u"a.txt");
  EXPECT_EQ(hash.Find(u"a.txt"), -1);
  EXPECT_EQ(hash.Find(u"b.txt"), 2);
  hash.Clear();
  EXPECT_EQ(hash.Find(u"b.txt"), -1);
  EXPECT_EQ(hash.BucketCount(), 7u);
}

TEST(TZAHashedStringListTest, LooksUpIgnoringCaseAndFindsTheLaterOfEqualNames) {
  TZAHashedStringList list;
  list.Add(u"Dir/Readme.TXT");
  list.Add(u"dir/readme.txt");
  list.Add(u"À.txt");
  EXPECT_EQ(list.IndexOf(u"DIR/README.TXT"), 1);
  EXPECT_EQ(list.IndexOf(u"à.TXT"), 2);
  EXPECT_EQ(list.IndexOf(u"missing"), -1);
  EXPECT_EQ(list[0], u"Dir/Readme.TXT");  // the list keeps the strings as given
}

TEST(TZAHashedStringListTest, PutReplacesTheEntryAtItsPosition) {
  TZAHashedStringList list;
  list.Add(u"old");
  list.Add(u"other");
  ASSERT_EQ(list.IndexOf(u"old"), 0);
  list.Put(0, u"New");
  EXPECT_EQ(list.IndexOf(u"old"), -1);
  EXPECT_EQ(list.IndexOf(u"new"), 0);
}

TEST(TZAHashedStringListTest, DeleteMovesLaterPositionsDown) {
  TZAHashedStringList list;
  list.Add(u"a");
  list.Add(u"b");
  list.Add(u"c");
  ASSERT_EQ(list.IndexOf(u"c"), 2);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(u"c"), 1);
  EXPECT_EQ(list.IndexOf(u"a"), -1);
}

TEST(TZAHashedStringListTest, OutgrownTableIsDroppedAndRebuiltWithOneBucketPerName) {
  TZAHashedStringList list;
  EXPECT_EQ(list.IndexOf(u"x"), -1);
  EXPECT_EQ(list.BucketCount(), 1000u);
  for (int i = 0; i < 5000; ++i)
    list.Add(u"name" + std::u16string(1, char16_t(u'A' + i % 26)) +
             std::u16string(1, char16_t(0x100 + i)));
  EXPECT_EQ(list.BucketCount(), 1000u);
  list.Add(u"one more");
  EXPECT_EQ(list.BucketCount(), 0u);
  EXPECT_EQ(list.IndexOf(u"ONE MORE"), 5000);
  EXPECT_EQ(list.BucketCount(), 5001u);
  EXPECT_EQ(list.IndexOf(u"nameB\x101"), 1);
}

// The empty string is found without the table while its last position is
// known; after changes that leave it unknown the table answers, the same way.
TEST(TZAHashedStringListTest, EmptyStringIsFoundAtItsLastPositionThroughPutsAndDeletes) {
  TZAHashedStringList list;
  EXPECT_EQ(list.IndexOf(u""), -1);
  list.Add(u"a");
  list.Add(u"");
  list.Add(u"b");
  list.Add(u"");
  EXPECT_EQ(list.IndexOf(u""), 3);
  EXPECT_EQ(list.BucketCount(), 0u);  // no table was needed
  list.Put(3, u"c");
  EXPECT_EQ(list.IndexOf(u""), 1);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(u""), 0);
  list.Put(2, u"");
  EXPECT_EQ(list.IndexOf(u""), 2);
  list.Delete(2);
  EXPECT_EQ(list.IndexOf(u""), 0);
  list.Clear();
  EXPECT_EQ(list.IndexOf(u""), -1);
}

TEST(TZAHashedStringListTest, StringsAddedBeforeTheFirstLookupAreFound) {
  TZAHashedStringList list;
  list.Add(u"early");
  EXPECT_EQ(list.IndexOf(u"EARLY"), 0);
}

}  // namespace
}  // namespace za
