// Rebuilding the directory from local headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/stream.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

// The local headers and data of an archive, without directory or end record.
Bytes LocalPartOf(const ZipLayout& layout) {
  return Bytes(layout.bytes.begin(), layout.bytes.begin() + layout.centralDirStart);
}

// Bytes that deflate cannot shrink.
std::string Incompressible(size_t size) {
  std::string text(size, '\0');
  uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return text;
}

int32_t OpenFailure(const Bytes& bytes) {
  TempDir dir;
  try {
    OpenBytes(dir, bytes);
  } catch (const EZAException& e) {
    return e.NativeError();
  }
  return -1;
}

TEST(RecoveryTest, ATruncatedDownloadListsEveryCompleteLocalHeader) {
  TempDir dir;
  const ZipLayout layout = ZipWriter()
                               .Add(StoredEntry("one.txt", std::string(1000, '1')))
                               .Add(StoredEntry("two.txt", std::string(1000, '2')))
                               .Build();
  // Cut in the middle of the last item's data.
  Bytes cut(layout.bytes.begin(), layout.bytes.begin() + layout.localHeaders[1] + 30 + 7 + 500);
  auto archive = OpenBytes(dir, cut);
  EXPECT_EQ(NamesOf(*archive), (std::vector<std::u16string>{u"one.txt", u"two.txt"}));
  const TDirItem& first = ItemsOf(*archive).ItemAt(0);
  EXPECT_EQ(first.Crc32, Crc32Of(BytesOf(std::string(1000, '1'))));
  EXPECT_EQ(first.UncompressedSize, 1000u);
  EXPECT_EQ(first.VersionMadeBy, first.VersionNeeded);
  EXPECT_EQ(first.ExternalAttributes, faArchive);
  EXPECT_TRUE(first.Comment.empty());
  EXPECT_EQ(ItemsOf(*archive).ItemAt(1).LocalHeaderOffset, layout.localHeaders[1]);
  EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(cut.size()));
}

TEST(RecoveryTest, FilesWithoutALocalHeaderAreNoArchive) {
  const Bytes cases[] = {{},
                         BytesOf("just some text\n"),
                         BytesOf(SignatureBytes(kLocalHeaderSignature).substr(0, 3)),
                         ZipWriter().Build().bytes};
  for (const Bytes& bytes : cases) {
    if (bytes.size() == 22) continue;  // an empty archive is a valid archive
    EXPECT_EQ(OpenFailure(bytes), neScanInvalidArchive) << bytes.size() << " bytes";
  }
  TempDir dir;
  WriteFileBytes(dir / "t.txt", BytesOf("text"));
  TZipArchive archive;
  archive.FileName = U16(Utf8Path(dir / "t.txt"));
  try {
    archive.Open();
    FAIL();
  } catch (const EZAException& e) {
    EXPECT_STREQ(e.what(), "Invalid archive file. - Native error: 00035");
  }
}

TEST(RecoveryTest, ASignatureInTheLast29BytesIsIgnored) {
  Bytes bytes = LocalPartOf(ZipWriter().Add(StoredEntry("a", "a")).Build());
  const Bytes tail = BytesOf(SignatureBytes(kLocalHeaderSignature) + std::string(25, '\0'));
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  TempDir dir;
  auto archive = OpenBytes(dir, bytes);
  EXPECT_EQ(NamesOf(*archive), std::vector<std::u16string>{u"a"});
  // Alone it is no header at all.
  EXPECT_EQ(OpenFailure(tail), neScanInvalidArchive);
}

// Only the extra field length sorts headers out; a compressed size beyond
// the file marks an item cut short, which is listed.
TEST(RecoveryTest, AHeaderWithALongExtraFieldIsSkippedAndTheScanGoesOn) {
  ZipEntry longExtra = StoredEntry("long", "x");
  longExtra.localExtra = ExtraField(0x7777, Bytes(257, 0));  // 261 bytes
  ZipEntry justFits = StoredEntry("fits", "x");
  justFits.localExtra = ExtraField(0x7777, Bytes(256, 0));  // 260 bytes
  ZipEntry hugeSize = StoredEntry("huge", "x");
  Bytes bytes = LocalPartOf(
      ZipWriter().Add(longExtra).Add(justFits).Add(hugeSize).Add(StoredEntry("last", "x")).Build());
  const ZipLayout layout = ZipWriter().Add(longExtra).Add(justFits).Add(hugeSize).Build();
  PutLE32(bytes, layout.localHeaders[2] + kLocalCompressedSize,
          static_cast<uint32_t>(bytes.size()));
  TempDir dir;
  auto archive = OpenBytes(dir, bytes);
  EXPECT_EQ(NamesOf(*archive), (std::vector<std::u16string>{u"fits", u"huge", u"last"}));
}

// A download cut inside an item whose data is longer than what is left of
// the file: the item is listed and fails when it is extracted, so a cut
// download never opens as an archive without it.
TEST(RecoveryTest, AnItemCutShortIsListedAndFailsWhenExtracted) {
  const std::string big(100000, 'b');
  const struct {
    const char* what;
    ZipWriter writer;
    std::vector<std::u16string> names;
  } cases[] = {
      {"first item stored", ZipWriter().Add(StoredEntry("big.bin", big)), {u"big.bin"}},
      {"first item deflated",
       ZipWriter().Add(DeflatedEntry("big.bin", Incompressible(big.size()))),
       {u"big.bin"}},
      {"second item",
       ZipWriter().Add(StoredEntry("small.txt", "s")).Add(StoredEntry("big.bin", big)),
       {u"small.txt", u"big.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ZipLayout layout = c.writer.Build();
    const size_t cutItem = layout.localHeaders.back();
    const Bytes cut(layout.bytes.begin(), layout.bytes.begin() + cutItem + 30 + 7 + 20000);
    ArchiveFixture fixture(cut);
    EXPECT_EQ(NamesOf(fixture.Archive()), c.names);
    EXPECT_TRUE(fixture.Archive().DirManager->DirectoryRebuilt);
    const int32_t last = static_cast<int32_t>(c.names.size()) - 1;
    for (int32_t i = 0; i < last; ++i) {
      TMemoryStream whole;
      fixture.Archive().ExtractItemToStream(i, whole);
    }
    TMemoryStream partial;
    try {
      fixture.Archive().ExtractItemToStream(last, partial);
      ADD_FAILURE() << "the cut item extracted";
    } catch (const EZAException& e) {
      EXPECT_EQ(e.NativeError(), neEntryDataInvalid);
    }
  }
}

// An empty item is a folder only when its name ends with a separator; any
// other is an empty file and is written as one.
TEST(RecoveryTest, EmptyItemsAreFilesUnlessTheirNameEndsWithASeparator) {
  ZipEntry described = StoredEntry("described", "payload");
  described.dataDescriptor = true;
  const ZipWriter writer = ZipWriter()
                               .Add(StoredEntry("empty", ""))
                               .Add(FolderEntry("dir/"))
                               .Add(StoredEntry("back\\", ""))
                               .Add(described);
  ArchiveFixture fixture(LocalPartOf(writer.Build()));
  const TZADirArray& items = ItemsOf(fixture.Archive());
  ASSERT_EQ(items.Count(), 4);
  EXPECT_EQ(items.ItemAt(0).ExternalAttributes, faArchive);
  EXPECT_EQ(items.ItemAt(1).ExternalAttributes, faDirectory);
  EXPECT_EQ(items.ItemAt(2).ExternalAttributes, faDirectory);
  EXPECT_EQ(items.ItemAt(3).ExternalAttributes, faArchive);
  EXPECT_EQ(items.ItemAt(3).CompressedSize, 7u);
  EXPECT_EQ(items.ItemAt(3).UncompressedSize, 7u);
  EXPECT_EQ(items.ItemAt(3).Crc32, Crc32Of(BytesOf("payload")));

  fixture.ExtractAll();
  EXPECT_EQ(fixture.TargetEntries(),
            (std::vector<std::string>{"back/", "described", "dir/", "empty"}));
  EXPECT_EQ(std::filesystem::file_size(fixture.TargetFile("empty")), 0u);
}

TEST(RecoveryTest, ADescriptorWithoutSignatureIsNotFound) {
  ZipEntry described = StoredEntry("described", "payload");
  described.dataDescriptor = true;
  described.descriptorSignature = false;
  TempDir dir;
  auto archive = OpenBytes(dir, LocalPartOf(ZipWriter().Add(described).Build()));
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).CompressedSize, 0u);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).Crc32, 0u);
}

TEST(RecoveryTest, ADescriptorSignatureTooCloseToTheEndKeepsTheHeaderValues) {
  ZipEntry described = StoredEntry("d", "payload");
  described.dataDescriptor = true;
  Bytes bytes = LocalPartOf(ZipWriter().Add(described).Build());
  bytes.resize(bytes.size() - 4);  // the descriptor loses its last 4 bytes
  TempDir dir;
  auto archive = OpenBytes(dir, bytes);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).UncompressedSize, 0u);
}

TEST(RecoveryTest, AStoredArchiveInsideListsItsEntriesToo) {
  const Bytes inner = ZipWriter().Add(StoredEntry("inner.txt", "i")).Build().bytes;
  ZipEntry holder;
  holder.name = "inner.zip";
  holder.data = inner;
  Bytes bytes = ZipWriter().Add(StoredEntry("outer.txt", "o")).Add(holder).Build().bytes;
  bytes.pop_back();  // the end record no longer ends the file
  bytes.push_back(0xEE);
  bytes.push_back(0xEE);
  TempDir dir;
  auto archive = OpenBytes(dir, bytes);
  EXPECT_EQ(NamesOf(*archive),
            (std::vector<std::u16string>{u"outer.txt", u"inner.zip", u"inner.txt"}));
}

TEST(RecoveryTest, ASignatureSplitAcrossTwoScanWindowsIsFound) {
  for (const size_t split : {65533u, 65534u, 65535u}) {
    Bytes bytes(split - 2, 'z');
    const Bytes local = LocalPartOf(ZipWriter().Add(StoredEntry("split", "s")).Build());
    bytes.insert(bytes.end(), local.begin(), local.end());
    TempDir dir;
    auto archive = OpenBytes(dir, bytes);
    EXPECT_EQ(NamesOf(*archive), std::vector<std::u16string>{u"split"}) << split;
  }
}

TEST(RecoveryTest, ItemsTakeZip64SizesAndUnicodeNamesFromTheirLocalExtraFields) {
  ZipEntry entry = StoredEntry("x", "abc");
  entry.localExtra = UnicodeNameField(u"Ωmega");
  entry.flags = 1;
  TempDir dir;
  auto archive = OpenBytes(dir, LocalPartOf(ZipWriter().Add(entry).Build()));
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).Name, u"Ωmega");
  EXPECT_TRUE(ItemsOf(*archive).ItemAt(0).IsEncrypted());
}

// A header cut inside its name or extra field is still listed; the other
// items must survive it.
TEST(RecoveryTest, AHeaderCutInsideItsNameOrExtraFieldDoesNotStopTheOpen) {
  ZipEntry last = StoredEntry("last-name.txt", "x");
  last.localExtra = ExtraField(0x7777, Bytes(40, 1));
  const ZipLayout layout = ZipWriter().Add(StoredEntry("first", "f")).Add(last).Build();
  for (const size_t keep : {30u + 5u, 30u + 13u + 3u, 30u + 13u + 20u}) {
    Bytes cut(layout.bytes.begin(), layout.bytes.begin() + layout.localHeaders[1] + keep);
    TempDir dir;
    auto archive = OpenBytes(dir, cut);
    ASSERT_EQ(ItemsOf(*archive).Count(), 2) << keep;
    EXPECT_EQ(ItemsOf(*archive).ItemAt(0).Name, u"first");
  }
}

// An archive of the given bytes at its start and at `tailAt`, zeros between:
// a file of more than 4 GiB without holding one in memory.
class GappedStream : public TStream {
 public:
  GappedStream(Bytes head, int64_t tailAt, Bytes tail)
      : head_(std::move(head)), tailAt_(tailAt), tail_(std::move(tail)) {}

  int64_t Read(void* buffer, int64_t count) override {
    count = std::clamp<int64_t>(Size() - position_, 0, count);
    auto* out = static_cast<uint8_t*>(buffer);
    std::memset(out, 0, static_cast<size_t>(count));
    CopyPart(head_, 0, out, count);
    CopyPart(tail_, tailAt_, out, count);
    position_ += count;
    return count;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Size() const override { return tailAt_ + static_cast<int64_t>(tail_.size()); }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

 private:
  // Copies what of part (which starts at partAt) the read of count bytes covers.
  void CopyPart(const Bytes& part, int64_t partAt, uint8_t* out, int64_t count) const {
    const int64_t from = std::max(position_, partAt);
    const int64_t to = std::min(position_ + count, partAt + static_cast<int64_t>(part.size()));
    if (from < to)
      std::memcpy(out + (from - position_), part.data() + (from - partAt),
                  static_cast<size_t>(to - from));
  }

  Bytes head_;
  int64_t tailAt_;
  Bytes tail_;
  int64_t position_ = 0;
};

// A cut download of more than 4 GiB: an item found past 4 GiB keeps its
// whole offset, which its low 32 bits alone would place near the start.
TEST(RecoveryTest, AnItemFoundPast4GiBKeepsItsWholeOffset) {
  const int64_t tailAt = (int64_t{1} << 32) + 100;
  GappedStream stream(LocalPartOf(ZipWriter().Add(StoredEntry("first", "1")).Build()), tailAt,
                      LocalPartOf(ZipWriter().Add(StoredEntry("far", "2")).Build()));
  TZADirManager manager(stream, TDirectoryOptions{});
  manager.RebuildDirectory();
  ASSERT_EQ(manager.Items().Count(), 2);
  EXPECT_EQ(manager.Items().ItemAt(0).HeaderOffset(), 0u);
  EXPECT_EQ(manager.Items().ItemAt(1).Name, u"far");
  EXPECT_EQ(manager.Items().ItemAt(1).HeaderOffset(), static_cast<uint64_t>(tailAt));
}

TEST(FindLocalHeaderTest, AnswersTheNextHeaderAndKeepsTheStreamPosition) {
  const ZipLayout layout =
      ZipWriter().Add(StoredEntry("a", "a")).Add(StoredEntry("b", "b")).Build();
  TMemoryStream stream(layout.bytes);
  TZADirManager manager(stream, TDirectoryOptions{});
  stream.Seek(7);
  EXPECT_EQ(manager.FindLocalHeader(0), 0);
  EXPECT_EQ(manager.FindLocalHeader(1), static_cast<int64_t>(layout.localHeaders[1]));
  EXPECT_EQ(manager.FindLocalHeader(layout.localHeaders[1] + 1), -1);
  EXPECT_EQ(stream.Position(), 7);
}

}  // namespace
}  // namespace za::test

namespace za::test {
namespace {

// Many headers announcing descriptors that never come: each search would
// read the rest of the file; the scan still ends promptly.
TEST(RecoveryTest, ManyHeadersWithoutTheirDescriptorsAreScannedOnce) {
  ZipEntry entry = StoredEntry("n", "");
  entry.dataDescriptor = true;
  entry.descriptorSignature = false;
  const Bytes one = LocalPartOf(ZipWriter().Add(entry).Build());
  Bytes bytes;
  for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
  TempDir dir;
  WriteFileBytes(dir / "many.zip", bytes);
  TZipArchive archive;
  archive.FileName = U16(Utf8Path(dir / "many.zip"));
  // Every item after the first is named "n" too: the name index allows that.
  archive.Open();
  EXPECT_EQ(ItemsOf(archive).Count(), 100000);
}

}  // namespace
}  // namespace za::test
