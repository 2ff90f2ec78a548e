// Bytes in front of the archive: prefix detection and offset adjustment.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/format/dir_manager.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

constexpr size_t kStub = 4096;

ZipWriter ArchiveWithFolder() {
  ZipWriter writer;
  writer.Add(FolderEntry("dir/"));
  writer.Add(DeflatedEntry("dir/a.txt", std::string(500, 'a')));
  writer.Add(StoredEntry("b.txt", "bbb"));
  return writer;
}

TEST(PrefixTest, AStubWhoseLengthTheOffsetsLackRaisesEveryFileOffset) {
  TempDir dir;
  const ZipLayout plain = ArchiveWithFolder().Build();
  const ZipLayout layout = ArchiveWithFolder().Prefix(Bytes(kStub, 'M'), false).Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(archive->DirManager->PrefixLength, kStub);
  const TZADirArray& items = ItemsOf(*archive);
  // The folder keeps its stored offset; the files point at their headers.
  EXPECT_EQ(items.ItemAt(0).HeaderOffset(), plain.localHeaders[0]);
  EXPECT_EQ(items.ItemAt(1).HeaderOffset(), layout.localHeaders[1]);
  EXPECT_EQ(items.ItemAt(2).HeaderOffset(), layout.localHeaders[2]);
}

TEST(PrefixTest, AStubAlreadyCountedInTheOffsetsChangesNoOffset) {
  TempDir dir;
  const ZipLayout layout = ArchiveWithFolder().Prefix(Bytes(kStub, 'M'), true).Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(archive->DirManager->PrefixLength, kStub);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ItemsOf(*archive).ItemAt(i).HeaderOffset(), layout.localHeaders[i]);
}

TEST(PrefixTest, ALocalHeaderSignatureInsideTheStubIsVerifiedAndPassedOver) {
  TempDir dir;
  Bytes stub(kStub, 'M');
  const Bytes fake = BytesOf(SignatureBytes(kLocalHeaderSignature) + std::string(40, '\x01'));
  std::copy(fake.begin(), fake.end(), stub.begin() + 100);
  const ZipLayout layout = ArchiveWithFolder().Prefix(stub, false).Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(archive->DirManager->PrefixLength, kStub);
}

TEST(PrefixTest, AnArchiveWithoutStubHasNoPrefix) {
  TempDir dir;
  auto archive = OpenBytes(dir, ArchiveWithFolder().Build().bytes);
  EXPECT_EQ(archive->DirManager->PrefixLength, 0u);
}

TEST(PrefixTest, SaturatedOffsetsAreRaisedInTheirZip64Values) {
  TempDir dir;
  ZipEntry small = StoredEntry("small.txt", "s");
  ZipEntry big = StoredEntry("big.bin", "b");
  big.zip64 = true;
  const ZipLayout layout = ZipWriter().Add(small).Add(big).Prefix(Bytes(kStub, 'M'), false).Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(archive->DirManager->PrefixLength, kStub);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).HeaderOffset(), layout.localHeaders[0]);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(1).LocalHeaderOffset, 0xFFFFFFFFu);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(1).HeaderOffset(), layout.localHeaders[1]);
}

TEST(PrefixTest, AFirstItemWithASaturatedOffsetStillGetsThePrefix) {
  TempDir dir;
  ZipEntry only = StoredEntry("only.bin", "o");
  only.zip64 = true;
  const ZipLayout layout = ZipWriter().Add(only).Prefix(Bytes(100, 'M'), false).Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(archive->DirManager->PrefixLength, 100u);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).HeaderOffset(), layout.localHeaders[0]);
}

// The directory's first item stored behind the others in the file: its
// offset is above the items in front of it, and that is no prefix. With a
// stub the offsets lack, every file moves by the stub's length alone.
TEST(PrefixTest, ADirectoryWhoseFirstItemIsStoredLastKeepsOrRaisesOffsetsByTheStubAlone) {
  const struct {
    const char* what;
    ZipEntry first;  // written last in the file, listed first in the directory
    size_t stub;
  } cases[] = {
      {"empty file", StoredEntry("empty.txt", ""), 0},
      {"folder", FolderEntry("dir/"), 0},
      {"empty file behind a stub", StoredEntry("empty.txt", ""), kStub},
      {"folder behind a stub", FolderEntry("dir/"), kStub},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ZipWriter writer;
    writer.Add(DeflatedEntry("a.txt", std::string(300, 'a'))).Add(StoredEntry("b.txt", "bbb"));
    writer.Add(c.first);
    if (c.stub != 0) writer.Prefix(Bytes(c.stub, 'M'), false);
    ZipLayout layout = writer.Build();
    // The last central header moves to the front of the directory.
    Bytes& bytes = layout.bytes;
    const auto directory = bytes.begin() + static_cast<std::ptrdiff_t>(layout.centralDirStart);
    std::rotate(directory, bytes.begin() + static_cast<std::ptrdiff_t>(layout.centralHeaders[2]),
                bytes.begin() + static_cast<std::ptrdiff_t>(layout.endRecord));
    auto archive = OpenBytes(dir, bytes);
    const TZADirArray& items = ItemsOf(*archive);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.ItemAt(1).HeaderOffset(), layout.localHeaders[0]);
    EXPECT_EQ(items.ItemAt(2).HeaderOffset(), layout.localHeaders[1]);
    if (!items.ItemAt(0).IsFolder()) {
      EXPECT_EQ(items.ItemAt(0).HeaderOffset(), layout.localHeaders[2]);
    }
  }
}

TEST(PrefixTest, ExeAndZipNamesOpenToTheSameDirectory) {
  TempDir dir;
  const ZipLayout layout = ArchiveWithFolder().Prefix(Bytes(kStub, 'M'), false).Build();
  auto zip = OpenBytes(dir, layout.bytes, "setup.zip");
  auto exe = OpenBytes(dir, layout.bytes, "SETUP.EXE");
  EXPECT_EQ(NamesOf(*zip), NamesOf(*exe));
  EXPECT_EQ(zip->DirManager->PrefixLength, exe->DirManager->PrefixLength);
}

}  // namespace
}  // namespace za::test
