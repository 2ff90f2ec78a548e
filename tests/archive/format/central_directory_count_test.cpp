// The end record's entry count against the central headers present: the
// directory is read across its whole extent, and no disagreement drops an
// item.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "archive/format/dir_manager.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

constexpr uint32_t kUnixExecutable = UnixExternalAttributes(S_IFREG | 0755, faArchive);

std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%05d", i);
  return name;
}

// A writer that ran past 65,535 items without Zip64 records stores the
// count modulo 65,536 (70,000 items: 4,464); the directory holds them all.
TEST(CentralDirectoryCountTest, AWrappedSixteenBitCountIsTheTrueCountModulo65536) {
  constexpr int kItems = 70000;
  ZipWriter writer;
  for (int i = 0; i < kItems; ++i) {
    ZipEntry entry = StoredEntry(NameOf(i), "");
    entry.versionMadeBy = kMadeOnUnix;
    entry.externalAttributes = kUnixExecutable;
    writer.Add(std::move(entry));
  }
  ZipLayout layout = writer.Build();
  writer = ZipWriter();
  ASSERT_EQ(GetLE32(layout.bytes, layout.endRecord + kEndTotalEntries) & 0xFFFF, 4464u);

  TempDir dir;
  auto archive = OpenBytes(dir, layout.bytes);
  const TZADirArray& items = ItemsOf(*archive);
  EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
  ASSERT_EQ(items.Count(), kItems);
  EXPECT_EQ(items.ItemAt(kItems - 1).Name, U16(NameOf(kItems - 1)));
  EXPECT_EQ(items.ItemAt(kItems - 1).ExternalAttributes, kUnixExecutable);
  EXPECT_EQ(items.ItemAt(kItems - 1).HeaderOffset(), layout.localHeaders.back());

  // One more or one fewer than the wrapped count is no wrap: damage.
  for (const uint16_t count : {4463, 4465}) {
    PutLE16(layout.bytes, layout.endRecord + kEndTotalEntries, count);
    auto damaged = OpenBytes(dir, layout.bytes, "damaged.zip");
    EXPECT_TRUE(damaged->DirManager->DirectoryRebuilt) << count;
    EXPECT_EQ(ItemsOf(*damaged).Count(), kItems) << count;
  }
}

// Any other count than the headers present is damage: the directory is
// rebuilt from the local headers, which finds every item.
TEST(CentralDirectoryCountTest, ACountThatDisagreesWithTheHeadersIsDamage) {
  const std::vector<std::u16string> three = {u"one-with-a-longer-name.txt",
                                             u"two-with-a-longer-name.txt",
                                             u"three-with-a-longer-name.txt"};
  const struct {
    const char* what;
    uint16_t count;
    bool rebuilt;
  } cases[] = {
      {"the true count", 3, false},
      {"a count lower than the headers", 1, true},
      {"a count of none", 0, true},
      // The counted headers would run past the directory into the end
      // record and the archive comment behind it.
      {"a count higher than the headers", 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriter writer;
    for (const std::u16string& name : three) {
      ZipEntry entry = StoredEntry(std::string(name.begin(), name.end()), "data");
      entry.externalAttributes = kUnixExecutable;
      entry.versionMadeBy = kMadeOnUnix;
      writer.Add(entry);
    }
    // A comment of zeros reads as a header of empty fields.
    ZipLayout layout = writer.Comment(std::string(200, '\0')).Build();
    PutLE16(layout.bytes, layout.endRecord + kEndTotalEntries, c.count);
    TempDir dir;
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_EQ(NamesOf(*archive), three);
    EXPECT_EQ(archive->DirManager->DirectoryRebuilt, c.rebuilt);
    EXPECT_EQ(ItemsOf(*archive).ItemAt(0).ExternalAttributes,
              c.rebuilt ? faArchive : kUnixExecutable);
  }
}

}  // namespace
}  // namespace za::test
