// Bytes in front of the archive: prefix detection and offset adjustment.
#include <gtest/gtest.h>

#include "archive/dir_manager.h"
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
  const Bytes fake = BytesOf(std::string("PK\x03\x04", 4) + std::string(40, '\x01'));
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
