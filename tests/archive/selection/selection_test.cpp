#include <gtest/gtest.h>

#include "archive/archiver.h"
#include "archive/format/dir_manager.h"
#include "archive/os/unicode.h"
#include "tests/support/archive_fixture.h"

namespace za {
namespace {

using test::ArchiveFixture;
using test::ZipEntry;
using test::ZipWriter;

ZipEntry WithAttributes(const std::string& name, uint32_t attributes) {
  ZipEntry entry = test::StoredEntry(name, "x");
  entry.externalAttributes = attributes;
  return entry;
}

ZipWriter SampleArchive() {
  ZipWriter writer;
  for (const char* name : {"README", "a.txt", "docs/readme.txt", "docs/a.txt", "x.", "abc"})
    writer.Add(test::StoredEntry(name, "x"));
  writer.Add(test::FolderEntry("bin/"));
  writer.Add(WithAttributes("hidden.txt", faHidden | faArchive));
  writer.Add(WithAttributes("ro.txt", faReadOnly | faArchive));
  writer.Add(WithAttributes("sys.dat", faSysFile));
  return writer;
}

std::string SelectedNames(TZipArchive& archive) {
  std::string names;
  const TZADirArray& items = archive.DirManager->Items();
  for (int32_t i = 0; i < items.Count(); ++i) {
    if (!items.ItemAt(i).Selected) continue;
    if (!names.empty()) names += " ";
    names += Utf8FromUtf16(items.ItemAt(i).Name);
  }
  return names;
}

TEST(SelectionTest, SelectsByMaskAttributesAndExclusion) {
  const struct {
    std::u16string mask;
    int32_t attributes;
    std::u16string exclude;
    std::string selected;
  } cases[] = {
      {u"*.*", kDefaultSearchAttr, u"",
       "README a.txt docs/readme.txt docs/a.txt x. abc bin/ hidden.txt ro.txt sys.dat"},
      {u"*.txt", faArchive, u"", "a.txt docs/readme.txt docs/a.txt ro.txt"},
      {u"*.", kDefaultSearchAttr, u"", "README x. abc bin/"},
      {u"x", kDefaultSearchAttr, u"", "x."},
      {u"readme.txt", 0, u"", "docs/readme.txt"},
      {u"docs\\*.txt", 0, u"", "docs/readme.txt docs/a.txt"},
      {u"*.txt", 0, u"docs\\*.txt", "a.txt docs/readme.txt docs/a.txt ro.txt"},
      {u"*.txt", 0, u"docs/*.txt", "a.txt ro.txt"},
      {u"C:*.dat", faSysFile, u"", "sys.dat"},
      {u"C:\\docs\\a.txt", 0, u"", ""},  // searched as "/docs/a.txt"
      {u"A*", 0, u"", "a.txt docs/a.txt abc"},
      {u"", kDefaultSearchAttr, u"", ""},
      {u"*.dat", faSysFile, u"", "sys.dat"},
  };
  ArchiveFixture fixture(SampleArchive());
  for (const auto& c : cases) {
    fixture.Archive().SelectByMask(c.mask, c.attributes, c.exclude);
    EXPECT_EQ(SelectedNames(fixture.Archive()), c.selected)
        << Utf8FromUtf16(c.mask) << " " << c.attributes << " " << Utf8FromUtf16(c.exclude);
  }
}

TEST(SelectionTest, DriveStaysInTheMaskWhenPathsKeepTheirDrive) {
  ArchiveFixture fixture(SampleArchive());
  fixture.Archive().Options.StorePath = spFullPathWithDrive;
  fixture.Archive().SelectByMask(u"C:*.dat", faSysFile, u"");
  EXPECT_EQ(SelectedNames(fixture.Archive()), "");
}

TEST(SelectionTest, WithoutRecursionOnlyTheMasksFolderIsSearched) {
  ArchiveFixture fixture(SampleArchive());
  fixture.Archive().Options.Recurse = false;
  fixture.Archive().SelectByMask(u"*.txt", 0, u"");
  EXPECT_EQ(SelectedNames(fixture.Archive()), "a.txt ro.txt");
  fixture.Archive().SelectByMask(u"Docs\\*.txt", 0, u"");
  EXPECT_EQ(SelectedNames(fixture.Archive()), "docs/readme.txt docs/a.txt");
}

TEST(SelectionTest, SearchRecordDescribesTheFoundItem) {
  ZipEntry deflated = test::DeflatedEntry("docs/sub/notes.txt", std::string(1000, 'n'));
  deflated.comment = "a comment";
  deflated.modDate = 0x5821;
  deflated.modTime = 0x6000;
  ArchiveFixture fixture(ZipWriter().Add(test::FolderEntry("docs/")).Add(deflated));
  TZAArchiveItem found;
  ASSERT_TRUE(fixture.Archive().FindFirstItem(u"*.txt", found, 0, u""));
  EXPECT_EQ(found.SearchState.ItemIndex, 1);
  EXPECT_EQ(found.FoundName, u"notes.txt");
  EXPECT_EQ(found.FoundFolder, u"docs\\sub\\");
  EXPECT_EQ(found.UnpackedSize, 1000);
  EXPECT_EQ(found.PackedSize, static_cast<int64_t>(deflated.data.size()));
  EXPECT_DOUBLE_EQ(found.PackRatio, (1.0 - found.PackedSize / 1000.0) * 100.0);
  EXPECT_EQ(found.ItemCrc, *deflated.crc32);
  EXPECT_EQ(found.ItemComment, "a comment");
  EXPECT_EQ(found.DosDate, 0x5821);
  EXPECT_EQ(found.DosTime, 0x6000);
  EXPECT_FALSE(found.IsEncrypted);
  EXPECT_EQ(std::u16string(found.SearchState.Mask), u"*.txt");
  EXPECT_TRUE(found.SearchState.HasWildcards);
  EXPECT_FALSE(fixture.Archive().FindNextItem(found));

  ASSERT_TRUE(fixture.Archive().FindFirstItem(u"docs", found, faDirectory, u""));
  EXPECT_EQ(found.FoundName, u"docs");
  EXPECT_EQ(found.FoundFolder, u"");
  EXPECT_DOUBLE_EQ(found.PackRatio, 100.0);  // nothing unpacked
}

TEST(SelectionTest, MaskTooLongForTheSearchRecordFindsNothing) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("a", "a")));
  TZAArchiveItem found;
  EXPECT_TRUE(fixture.Archive().FindFirstItem(std::u16string(259, u'*'), found, 0, u""));
  EXPECT_FALSE(fixture.Archive().FindFirstItem(std::u16string(260, u'*'), found, 0, u""));
  EXPECT_FALSE(fixture.Archive().FindNextItem(found));
}

TEST(SelectionTest, ArchiveWithoutItemsFindsNothing) {
  ArchiveFixture fixture(ZipWriter().Build().bytes);
  TZAArchiveItem found;
  EXPECT_FALSE(fixture.Archive().FindFirstItem(u"*.*", found, kDefaultSearchAttr, u""));
}

}  // namespace
}  // namespace za
