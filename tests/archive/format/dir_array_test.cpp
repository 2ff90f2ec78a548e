#include "archive/format/dir_array.h"

#include <gtest/gtest.h>

#include "archive/errors.h"

namespace za {
namespace {

int32_t NativeErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EZAException& e) {
    return e.NativeError();
  }
  return -1;
}

TEST(TZADirArrayTest, StorageGrowsInDoublingStepsUpToTheLimit) {
  TZADirArray list;
  const struct {
    int32_t count;
    int32_t capacity;
  } steps[] = {{1, 1000},     {1000, 1000},   {1001, 3000},   {3001, 7000},
               {7001, 15000}, {15001, 25000}, {25001, 35000}, {100000, 100000}};
  for (const auto& step : steps) {
    list.SetItemCount(step.count);
    EXPECT_EQ(list.Capacity(), step.capacity) << "count " << step.count;
    EXPECT_EQ(list.Count(), step.count);
  }
  list.SetItemCount(0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(TZADirArrayTest, RecordsBeyondASmallerCountKeepTheirContents) {
  TZADirArray list;
  list.SetItemCount(2);
  list.ItemAt(1).Crc32 = 77;
  list.SetItemCount(1);
  list.SetItemCount(2);
  EXPECT_EQ(list.ItemAt(1).Crc32, 77u);
}

TEST(TZADirArrayTest, IndexErrorsComeBeforeAnyChangeAndCarryNoPrefix) {
  TZADirArray list;
  list.SetItemCount(2);
  TDirItem record;
  const struct {
    int32_t expected;
    std::function<void()> action;
  } cases[] = {
      {neItemAccessIndex, [&] { list.ItemAt(2); }},
      {neItemAccessIndex, [&] { list.ItemAt(-1); }},
      {neItemCopyIndex, [&] { list.CopyItem(2, record); }},
      {neItemStoreIndex, [&] { list.StoreItem(-1, record); }},
      {neItemDeleteIndex, [&] { list.DeleteItem(5); }},
  };
  for (const auto& c : cases) EXPECT_EQ(NativeErrorOf(c.action), c.expected);
  try {
    list.ItemAt(9);
  } catch (const EZAException& e) {
    EXPECT_STREQ(e.what(), "Index out of bounds - Native error: 00003");
  }
}

TEST(TZADirArrayTest, NamesDifferingInCaseBothEnterTheIndexAndTheLaterIsFound) {
  TZADirArray list;
  list.SetItemCount(2);
  list.RenameItem(0, u"Read.me");
  list.RenameItem(1, u"READ.ME");
  EXPECT_EQ(list.NameIndex.Count(), 2);
  EXPECT_EQ(list.NameIndex.IndexOf(u"read.me"), 1);
  EXPECT_EQ(list.ItemAt(1).Name, u"READ.ME");  // the item keeps its own letters
}

TEST(TZADirArrayTest, RenamingToTheSameNameInOtherCaseReplacesTheEntryInPlace) {
  TZADirArray list;
  list.SetItemCount(1);
  list.RenameItem(0, u"a.txt");
  list.RenameItem(0, u"A.TXT");
  EXPECT_EQ(list.NameIndex.Count(), 1);
  EXPECT_EQ(list.NameIndex[0], u"A.TXT");
  EXPECT_EQ(list.ItemAt(0).Name, u"A.TXT");
}

// The index entry is the item's by position: equal names, empty ones too,
// never take another item's entry.
TEST(TZADirArrayTest, EqualNamesKeepTheirOwnEntriesWhenRenamed) {
  TZADirArray list;
  list.SetItemCount(3);
  list.RenameItem(0, u"");
  list.RenameItem(1, u"");
  list.RenameItem(2, u"same");
  list.RenameItem(0, u"Same");
  list.RenameItem(1, u"b");
  EXPECT_EQ(list.NameIndex.Count(), 3);
  EXPECT_EQ(list.NameIndex.IndexOf(u"b"), 1);
  list.RenameItem(2, u"c");
  EXPECT_EQ(list.NameIndex.IndexOf(u"same"), 0);
  EXPECT_EQ(list.NameIndex.IndexOf(u""), -1);
}

TEST(TZADirArrayTest, NamingAnItemBeyondTheIndexFails) {
  TZADirArray list;
  list.SetItemCount(2);
  EXPECT_EQ(NativeErrorOf([&] { list.RenameItem(1, u"b"); }), neNameHashRename);
}

TEST(TZADirArrayTest, StoreItemGivesTheItemExtraDataOfItsOwn) {
  TZADirArray list;
  list.SetItemCount(1);
  TDirItem record;
  record.Name = u"X.bin";
  record.ExtraFields.push_back({0x1234, 2, std::make_shared<std::vector<uint8_t>>(2, 7)});
  list.StoreItem(0, record);
  (*record.ExtraFields[0].Data)[0] = 9;
  EXPECT_EQ((*list.ItemAt(0).ExtraFields[0].Data)[0], 7);
  EXPECT_EQ(list.NameIndex.IndexOf(u"x.BIN"), 0);

  TDirItem copy;
  list.CopyItem(0, copy);
  EXPECT_EQ(copy.ExtraFields[0].Data, list.ItemAt(0).ExtraFields[0].Data);  // shared
}

TEST(TZADirArrayTest, StoreItemAtAPositionTheIndexCannotReachFails) {
  TZADirArray list;
  list.SetItemCount(3);
  TDirItem record;
  EXPECT_EQ(NativeErrorOf([&] { list.StoreItem(2, record); }), neNameHashStore);
}

TEST(TZADirArrayTest, ClearItemsEmptiesListAndIndex) {
  TZADirArray list;
  list.SetItemCount(2);
  list.RenameItem(0, u"a");
  list.ItemAt(0).Selected = true;
  list.ClearSelection();
  EXPECT_FALSE(list.ItemAt(0).Selected);
  list.ClearItems();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.NameIndex.Count(), 0);
  EXPECT_EQ(list.NameIndex.IndexOf(u"a"), -1);
}

}  // namespace
}  // namespace za
