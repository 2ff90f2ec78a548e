// Finding the end of central directory record.
#include <gtest/gtest.h>

#include "archive/dir_manager.h"
#include "archive/errors.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

// Each archive holds one stored and one deflated item, then the given comment. The layout's
// endRecord is the offset the search is expected to report.
ZipLayout TwoItemArchive(const std::string& comment) {
  return ZipWriter()
      .Add(StoredEntry("a.txt", "alpha"))
      .Add(DeflatedEntry("b.txt", std::string(300, 'b')))
      .Comment(comment)
      .Build();
}

// Runs the search over bytes held in memory.
struct Search {
  // The members are built in the order they are declared, so stream and archive exist before
  // manager is given references to them.
  explicit Search(Bytes bytes) : stream(std::move(bytes)), manager(stream, archive, false) {}
  bool Find() { return manager.FindEndRecord(record, position); }

  TMemoryStream stream;
  TZipArchive archive;
  TZADirManager manager;
  TEndRecord record;
  // Starts at -2 so a test can tell whether Find wrote it; a failed search leaves -1 here.
  int64_t position = -2;
};

TEST(FindEndRecordTest, FindsTheRecordBeforeAComment) {
  const ZipLayout layout = TwoItemArchive(std::string(100, 'c'));
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, static_cast<int64_t>(layout.endRecord));
  EXPECT_EQ(search.record.TotalEntries, 2);
  EXPECT_EQ(search.manager.ArchiveComment, std::string(100, 'c'));
}

// One byte after a 100-byte comment means the comment length stored in the record no longer ends
// exactly at the file's end. Find must then reject the record, report -1 and keep no comment.
TEST(FindEndRecordTest, ARecordWhoseCommentDoesNotReachTheEndIsNotTheRecord) {
  ZipLayout layout = TwoItemArchive(std::string(100, 'c'));
  layout.bytes.push_back('!');
  Search search(layout.bytes);
  EXPECT_FALSE(search.Find());
  EXPECT_EQ(search.position, -1);
  EXPECT_TRUE(search.manager.ArchiveComment.empty());
}

TEST(FindEndRecordTest, AFalseRecordInsideTheCommentIsPassedOver) {
  std::string comment = "see: PK";
  // The signature and 18 bytes make 22 bytes, the size of a bare record. Its last two bytes are a
  // comment length of 0x0101 = 257, but only the 4 bytes of " end" follow it. The search must step
  // past this match to the real record before the comment.
  comment += std::string("\x05\x06", 2) + std::string(18, '\x01') + " end";
  const ZipLayout layout = TwoItemArchive(comment);
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, static_cast<int64_t>(layout.endRecord));
  EXPECT_EQ(search.manager.ArchiveComment, comment);
}

// 65535 is the largest 16-bit comment length, so the record starts 22 + 65535 bytes before the
// end. The search window must reach back that far.
TEST(FindEndRecordTest, TheLongestCommentStillFitsTheSearchWindow) {
  const ZipLayout layout = TwoItemArchive(std::string(65535, 'x'));
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, static_cast<int64_t>(layout.endRecord));
}

TEST(FindEndRecordTest, FilesTooShortOrWithoutTheSignatureHaveNoRecord) {
  // The inputs are empty, a bare signature (4 < 22 bytes), 21 zero bytes (one short of a record),
  // 1000 bytes with no signature, and a signature cut short.
  const Bytes cases[] = {
      {}, BytesOf("PK\x05\x06"), Bytes(21, 0), BytesOf(std::string(1000, 'P')), BytesOf("PK\x05")};
  for (const Bytes& bytes : cases) {
    Search search(bytes);
    EXPECT_FALSE(search.Find()) << bytes.size() << " bytes";
  }
}

TEST(FindEndRecordTest, ARecordAtTheVeryStartOfTheFileIsFound) {
  // An archive with no items is just the 22-byte record, so the search must include offset 0.
  const ZipLayout layout = ZipWriter().Build();
  ASSERT_EQ(layout.bytes.size(), 22u);
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, 0);
}

// Open does not fail when the record is rejected. Both names are still listed, CentralDirStart
// reads as the file's whole length, and no comment is kept.
TEST(OpenEndRecordTest, AnArchiveWithAnAppendedByteIsRebuiltFromItsLocalHeaders) {
  TempDir dir;
  ZipLayout layout = TwoItemArchive(std::string(100, 'c'));
  layout.bytes.push_back('!');
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(NamesOf(*archive), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
  EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(layout.bytes.size()));
  EXPECT_TRUE(archive->DirManager->ArchiveComment.empty());
}

TEST(OpenEndRecordTest, AnEmptyArchiveHasNoItemsAndItsPrefixIsTheRecordPosition) {
  TempDir dir;
  auto archive = OpenBytes(dir, ZipWriter().Build().bytes);
  EXPECT_EQ(ItemsOf(*archive).Count(), 0);
  EXPECT_EQ(archive->DirManager->PrefixLength, 0u);

  // With 50 bytes before an empty archive, the record sits at 50, and PrefixLength follows it.
  auto prefixed = OpenBytes(dir, ZipWriter().Prefix(Bytes(50, 'x'), false).Build().bytes, "p.zip");
  EXPECT_EQ(prefixed->DirManager->PrefixLength, 50u);
}

}  // namespace
}  // namespace za::test
