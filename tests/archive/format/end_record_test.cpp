// Finding the end of central directory record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

ZipLayout TwoItemArchive(const std::string& comment) {
  return ZipWriter()
      .Add(StoredEntry("a.txt", "alpha"))
      .Add(DeflatedEntry("b.txt", std::string(300, 'b')))
      .Comment(comment)
      .Build();
}

// Runs the search over bytes held in memory.
struct Search {
  explicit Search(Bytes bytes) : stream(std::move(bytes)), manager(stream, TDirectoryOptions{}) {}
  bool Find() { return manager.FindEndRecord(record, position); }

  TMemoryStream stream;
  TZADirManager manager;
  TEndRecord record;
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
  comment += std::string("\x05\x06", 2) + std::string(18, '\x01') + " end";
  const ZipLayout layout = TwoItemArchive(comment);
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, static_cast<int64_t>(layout.endRecord));
  EXPECT_EQ(search.manager.ArchiveComment, comment);
}

TEST(FindEndRecordTest, TheLongestCommentStillFitsTheSearchWindow) {
  const ZipLayout layout = TwoItemArchive(std::string(65535, 'x'));
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, static_cast<int64_t>(layout.endRecord));
}

TEST(FindEndRecordTest, FilesTooShortOrWithoutTheSignatureHaveNoRecord) {
  const Bytes cases[] = {{},
                         BytesOf(SignatureBytes(kEndRecordSignature)),
                         Bytes(21, 0),
                         BytesOf(std::string(1000, 'P')),
                         BytesOf(SignatureBytes(kEndRecordSignature).substr(0, 3))};
  for (const Bytes& bytes : cases) {
    Search search(bytes);
    EXPECT_FALSE(search.Find()) << bytes.size() << " bytes";
  }
}

TEST(FindEndRecordTest, ARecordAtTheVeryStartOfTheFileIsFound) {
  const ZipLayout layout = ZipWriter().Build();
  ASSERT_EQ(layout.bytes.size(), 22u);
  Search search(layout.bytes);
  ASSERT_TRUE(search.Find());
  EXPECT_EQ(search.position, 0);
}

// An executable made on Unix: its mode lives only in the central directory.
ZipEntry UnixExecutable(const std::string& name) {
  ZipEntry entry = StoredEntry(name, "#!/bin/sh\n");
  entry.versionMadeBy = kMadeOnUnix;
  entry.externalAttributes = UnixExternalAttributes(S_IFREG | 0755, faArchive);
  return entry;
}

struct TrailingBytesCase {
  std::string label;
  ZipWriter writer;
  std::function<void(ZipLayout&)> damage;
  // The directory read, or the list the recovery scan made.
  bool rebuilt;
  std::vector<std::u16string> names;
  std::string comment;
};

// Bytes after the comment (block padding, a comment shortened in place):
// no record meets the comment-length rule, and the nearest record followed
// by bytes is read from its directory when that directory checks out and
// counts from the start of the file. Otherwise the directory is rebuilt.
TEST(OpenEndRecordTest, ARecordFollowedByBytesIsReadWhenItsDirectoryChecksOut) {
  const ZipWriter twoItems =
      ZipWriter().Add(UnixExecutable("run.sh")).Add(DeflatedEntry("b.txt", std::string(300, 'b')));
  ZipEntry zip64Item = UnixExecutable("run.sh");
  zip64Item.zip64 = true;
  const ZipLayout inner = ZipWriter().Add(StoredEntry("inner.txt", "i")).Build();
  ZipEntry stored;
  stored.name = "inner.zip";
  stored.data = inner.bytes;
  const std::vector<std::u16string> both = {u"run.sh", u"b.txt"};
  const std::vector<TrailingBytesCase> cases = {
      {"one byte appended", ZipWriter(twoItems).Comment(std::string(100, 'c')),
       [](ZipLayout& l) { l.bytes.push_back('!'); }, false, both, std::string(100, 'c')},
      {"padded to a 512-byte block", twoItems,
       [](ZipLayout& l) { l.bytes.resize((l.bytes.size() / 512 + 1) * 512, 0); }, false, both, ""},
      {"comment shortened in place", ZipWriter(twoItems).Comment("kept, then dropped"),
       [](ZipLayout& l) { PutLE16(l.bytes, l.endRecord + kEndCommentLength, 4); }, false, both,
       "kept"},
      {"Zip64 records, padded",
       ZipWriter().Add(zip64Item).Zip64Records(),
       [](ZipLayout& l) { l.bytes.resize(l.bytes.size() + 300, 0); },
       false,
       {u"run.sh"},
       ""},
      {"stub counted in the offsets, padded", ZipWriter(twoItems).Prefix(Bytes(1000, 'M'), true),
       [](ZipLayout& l) { l.bytes.resize(l.bytes.size() + 10, 0); }, false, both, ""},
      {"count disagreeing with the directory", twoItems,
       [](ZipLayout& l) {
         PutLE16(l.bytes, l.endRecord + kEndTotalEntries, 1);
         l.bytes.push_back(0);
       },
       true, both, ""},
      {"stub not counted in the offsets", ZipWriter(twoItems).Prefix(Bytes(1000, 'M'), false),
       [](ZipLayout& l) { l.bytes.push_back(0); }, true, both, ""},
      // The inner archive's record is followed by bytes and its directory
      // checks out, but it counts from the inner archive's start.
      {"stored archive inside, cut after its end record",
       ZipWriter().Add(StoredEntry("outer.txt", "o")).Add(stored).Add(StoredEntry("z", "z")),
       [](ZipLayout& l) { l.bytes.resize(l.localHeaders[2] + 3); },
       true,
       {u"outer.txt", u"inner.zip", u"inner.txt"},
       ""},
  };
  for (const TrailingBytesCase& c : cases) {
    SCOPED_TRACE(c.label);
    ZipLayout layout = c.writer.Build();
    c.damage(layout);
    TempDir dir;
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_EQ(NamesOf(*archive), c.names);
    EXPECT_EQ(archive->DirManager->DirectoryRebuilt, c.rebuilt);
    if (c.rebuilt) continue;
    EXPECT_EQ(archive->DirManager->ArchiveComment, c.comment);
    EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(layout.centralDirStart));
    EXPECT_EQ(ItemsOf(*archive).ItemAt(0).ExternalAttributes,
              UnixExternalAttributes(S_IFREG | 0755, faArchive));
    EXPECT_EQ(ItemsOf(*archive).ItemAt(0).HeaderOffset(), layout.localHeaders[0]);
  }
}

// A memory stream that counts the reads of its last kWindowSize bytes whole.
class EndWindowCountingStream : public TMemoryStream {
 public:
  explicit EndWindowCountingStream(std::vector<uint8_t> bytes) : TMemoryStream(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    if (count == TEndRecordWindow::kWindowSize &&
        Position() == Size() - TEndRecordWindow::kWindowSize)
      ++endWindowReads;
    return TMemoryStream::Read(buffer, count);
  }
  int endWindowReads = 0;
};

// Opening probes for the end record and then reads the directory; the last
// bytes of the file are read once for both, and once when the record is
// followed by other bytes and the search goes on behind them.
TEST(OpenEndRecordTest, TheEndOfTheFileIsReadOnce) {
  for (const size_t trailing : {0, 10}) {
    SCOPED_TRACE(trailing == 0 ? "record at the end" : "bytes after the comment");
    Bytes bytes = TwoItemArchive(std::string(0xFFFF, 'c')).bytes;
    bytes.resize(bytes.size() + trailing, 0);
    EndWindowCountingStream stream(bytes);
    TZADirManager manager(stream, TDirectoryOptions{});
    TEndRecord probe;
    int64_t position = -1;
    EXPECT_EQ(manager.FindEndRecord(probe, position), trailing == 0);
    manager.ReadDirectory();
    EXPECT_FALSE(manager.DirectoryRebuilt);
    EXPECT_EQ(manager.Items().Count(), 2);
    EXPECT_EQ(stream.endWindowReads, 1);
  }
}

TEST(OpenEndRecordTest, AnEmptyArchiveHasNoItemsAndItsPrefixIsTheRecordPosition) {
  TempDir dir;
  auto archive = OpenBytes(dir, ZipWriter().Build().bytes);
  EXPECT_EQ(ItemsOf(*archive).Count(), 0);
  EXPECT_EQ(archive->DirManager->PrefixLength, 0u);

  auto prefixed = OpenBytes(dir, ZipWriter().Prefix(Bytes(50, 'x'), false).Build().bytes, "p.zip");
  EXPECT_EQ(prefixed->DirManager->PrefixLength, 50u);
}

}  // namespace
}  // namespace za::test
