// Bytes in front of the archive (a self-extractor's stub): prefix detection
// and offset adjustment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/format/dir_manager.h"
#include "archive/format/item_overlap.h"
#include "archive/format/zip_records.h"
#include "archive/os/unicode.h"
#include "archive/stream.h"
#include "tests/support/external_archivers.h"
#include "tests/support/open_archive.h"
#include "tests/support/shell.h"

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

// The directory's last central header moved to its front: the directory's
// first item is then the one stored last in the file.
void ListLastItemFirst(ZipLayout& layout) {
  Bytes& bytes = layout.bytes;
  const auto at = [&](size_t offset) {
    return bytes.begin() + static_cast<std::ptrdiff_t>(offset);
  };
  std::rotate(at(layout.centralDirStart), at(layout.centralHeaders.back()), at(layout.endRecord));
}

#ifndef _WIN32
// A tree whose folders Info-ZIP stores between the files.
void MakeTree(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "d1" / "d2");
  WriteFileBytes(root / "a.txt", BytesOf(std::string(700, 'a')));
  WriteFileBytes(root / "d1" / "b.txt", BytesOf("bbb"));
  WriteFileBytes(root / "d1" / "d2" / "c.txt", BytesOf(std::string(3000, 'c')));
  WriteFileBytes(root / "d1" / "d2" / "empty.txt", Bytes());
  WriteFileBytes(root / "z.txt", BytesOf("zzz"));
}

// An archive of the tree made by another archiver's command (writing to $OUT), a stub
// put in front of it and, when adjust, "zip -A" counting the stub in its offsets.
Bytes ToolArchiveWithStub(const std::string& zipCommand, size_t stub, bool adjust) {
  TempDir dir;
  MakeTree(dir / "src");
  const std::filesystem::path zip = dir / "out.zip";
  RunCommand("cd " + ShellQuote(Utf8Path(dir / "src")) +
             " && export OUT=" + ShellQuote(Utf8Path(zip)) + " && " + zipCommand);
  PrependStub(zip, stub);
  if (adjust) RunCommand("zip -q -A " + ShellQuote(Utf8Path(zip)));
  return ReadFileBytes(zip);
}
#endif

// What every archive with a stub must show once open: the stub's length as
// its prefix, every offset (folders' too) at a local header of the item's
// name, no two items sharing bytes, and every file's data sound.
void ExpectEveryItemFoundBehindTheStub(const Bytes& bytes, size_t stub) {
  TempDir dir;
  auto archive = OpenBytes(dir, bytes);
  EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
  EXPECT_EQ(archive->DirManager->PrefixLength, stub);
  const TZADirArray& items = ItemsOf(*archive);
  ASSERT_GT(items.Count(), 0);
  for (int32_t i = 0; i < items.Count(); ++i) {
    const TDirItem& item = items.ItemAt(i);
    const std::string name = Utf8FromUtf16(item.Name);
    SCOPED_TRACE(name);
    const uint64_t at = item.HeaderOffset();
    ASSERT_LE(at + kLocalHeaderSize + name.size(), bytes.size());
    EXPECT_EQ(GetLE32(bytes, at), kLocalHeaderSignature);
    EXPECT_EQ(std::string(
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + kLocalHeaderSize),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + kLocalHeaderSize + name.size())),
              name);
    if (item.IsFolder()) continue;
    TMemoryStream out;
    EXPECT_NO_THROW(archive->ExtractItemToStream(i, out));
    EXPECT_EQ(out.Bytes().size(), item.UnpackedSize());
  }
  EXPECT_FALSE(FindOverlappingItems(items, *archive->ArchiveStream).has_value());
}

struct StubCase {
  const char* what;
  std::function<Bytes()> make;
  size_t stub;
  const char* tool;  // the archiver that makes it, run on POSIX systems only; nullptr: ZipWriter
};

// Stubs the offsets count and stubs they do not, in front of archives of
// every shape whose local headers say little of their items (Zip64, streamed)
// and whose directory need not start with the first item in the file.
TEST(PrefixTest, EveryItemIsFoundBehindAStubWhateverTheArchivesShape) {
  const auto writer = [](std::vector<ZipEntry> entries, size_t stub, bool adjusted,
                         bool lastFirst = false) {
    return [=] {
      ZipWriter w;
      for (const ZipEntry& e : entries) w.Add(e);
      w.Zip64Records(entries.front().zip64);
      if (stub != 0) w.Prefix(Bytes(stub, 'M'), adjusted);
      ZipLayout layout = w.Build();
      if (lastFirst) ListLastItemFirst(layout);
      return layout.bytes;
    };
  };
  const std::vector<ZipEntry> mixed = {FolderEntry("dir/"),
                                       DeflatedEntry("dir/a.txt", std::string(500, 'a')),
                                       FolderEntry("dir/sub/"), StoredEntry("b.txt", "bbb")};
  std::vector<ZipEntry> zip64 = mixed;
  for (ZipEntry& e : zip64) e.zip64 = true;
  std::vector<ZipEntry> streamed = mixed;
  for (ZipEntry& e : streamed) e.dataDescriptor = !e.name.empty() && e.name.back() != '/';
  std::vector<ZipEntry> emptyLast = {DeflatedEntry("a.txt", std::string(300, 'a')),
                                     StoredEntry("b.txt", "bbb"), StoredEntry("empty.txt", "")};
  std::vector<ZipEntry> folderLast = emptyLast;
  folderLast.back() = FolderEntry("dir/");
#ifndef _WIN32
  const std::string infoZip = "zip -q -r \"$OUT\" .";
  const std::string infoZip64 = "zip -q -r -fz \"$OUT\" .";
  // Written to a pipe, the items are streamed: sizes in data descriptors.
  const std::string infoZipStreamed = "find . | LC_ALL=C sort | zip -q - -@ | cat > \"$OUT\"";
  const std::string pythonZip64 =
      "python3 -c \"import os, zipfile\n"
      "with zipfile.ZipFile(os.environ['OUT'], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  with z.open('a.txt', 'w', force_zip64=True) as f: f.write(open('a.txt', 'rb').read())\n"
      "  z.write('d1/b.txt')\"";
#endif
  const StubCase cases[] = {
      {"no stub", writer(mixed, 0, false), 0, nullptr},
      {"offsets not adjusted", writer(mixed, kStub, false), kStub, nullptr},
      {"offsets adjusted", writer(mixed, kStub, true), kStub, nullptr},
      {"Zip64, not adjusted", writer(zip64, kStub, false), kStub, nullptr},
      {"Zip64, adjusted", writer(zip64, kStub, true), kStub, nullptr},
      {"streamed, not adjusted", writer(streamed, kStub, false), kStub, nullptr},
      {"streamed, a later item listed first", writer(streamed, kStub, false, true), kStub, nullptr},
      {"empty first item stored last", writer(emptyLast, 0, false, true), 0, nullptr},
      {"empty first item stored last, not adjusted", writer(emptyLast, kStub, false, true), kStub,
       nullptr},
      {"folder first, stored last, not adjusted", writer(folderLast, kStub, false, true), kStub,
       nullptr},
#ifndef _WIN32
      {"Info-ZIP, not adjusted", [&] { return ToolArchiveWithStub(infoZip, kStub, false); }, kStub,
       "zip"},
      {"Info-ZIP, adjusted", [&] { return ToolArchiveWithStub(infoZip, kStub, true); }, kStub,
       "zip"},
      {"Info-ZIP -fz, not adjusted", [&] { return ToolArchiveWithStub(infoZip64, kStub, false); },
       kStub, "zip"},
      {"Info-ZIP streamed, not adjusted",
       [&] { return ToolArchiveWithStub(infoZipStreamed, kStub, false); }, kStub, "zip"},
      {"Python zipfile, Zip64 item, junk in front",
       [&] { return ToolArchiveWithStub(pythonZip64, 1234, false); }, 1234, "python3"},
#endif
  };
  for (const StubCase& c : cases) {
    SCOPED_TRACE(c.what);
#ifndef _WIN32
    if (c.tool != nullptr &&
        std::system(("command -v " + std::string(c.tool) + " >/dev/null 2>&1").c_str()) != 0)
      continue;
#endif
    ExpectEveryItemFoundBehindTheStub(c.make(), c.stub);
  }
}

// With the directory's stored place of no help (here zeroed), the first
// item's header is looked for in a window behind its stored offset.
TEST(PrefixTest, AStubTheDirectoryPlaceDoesNotShowIsFoundBehindTheFirstOffset) {
  ZipLayout layout = ZipWriter()
                         .Add(FolderEntry("dir/"))
                         .Add(StoredEntry("dir/a.txt", "aaa"))
                         .Prefix(Bytes(kStub, 'M'), false)
                         .Build();
  PutLE32(layout.bytes, layout.endRecord + kEndCentralDirOffset, 0);
  ExpectEveryItemFoundBehindTheStub(layout.bytes, kStub);
}

// A stream that counts the bytes read from it.
class CountingStream : public TMemoryStream {
 public:
  explicit CountingStream(std::vector<uint8_t> bytes) : TMemoryStream(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = TMemoryStream::Read(buffer, count);
    bytesRead += n;
    return n;
  }
  int64_t bytesRead = 0;
};

// Reading the directory of a large streamed archive behind a stub reads the
// end of the file, the directory and the first item's header, never the
// items' data: the stub is not looked for by reading on to the end.
TEST(PrefixTest, ReadingTheDirectoryReadsNoItemData) {
  constexpr size_t kLargeItem = 4 << 20;
  ZipEntry large = StoredEntry("large.bin", std::string(kLargeItem, 'l'));
  large.dataDescriptor = true;
  ZipEntry small = StoredEntry("small.txt", "s");
  small.dataDescriptor = true;
  for (const bool lastFirst : {false, true}) {
    SCOPED_TRACE(lastFirst ? "the later item listed first" : "in file order");
    ZipLayout layout = ZipWriter().Add(large).Add(small).Prefix(Bytes(kStub, 'M'), false).Build();
    if (lastFirst) ListLastItemFirst(layout);
    CountingStream stream(layout.bytes);
    TZADirManager directory(stream, TDirectoryOptions{});
    directory.ReadDirectory();
    EXPECT_FALSE(directory.DirectoryRebuilt);
    EXPECT_EQ(directory.PrefixLength, kStub);
    EXPECT_LT(stream.bytesRead, int64_t{256} << 10);
  }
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
