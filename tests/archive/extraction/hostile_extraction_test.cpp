// Archives built to hurt the extraction: items sharing one data range,
// archives nested deep inside each other under the recovery scan, small
// items that inflate to far more than they declare, and damaged items over
// files that must survive them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/decoding/decode_stages.h"
#include "archive/errors.h"
#include "archive/format/zip_records.h"
#include "archive/os/unicode.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/zip_writer.h"

namespace za::test {
namespace {

constexpr size_t kBombSize = 64 << 20;
constexpr uint32_t kBombDeclaredSize = 1000;

// Extracts everything below target and answers every failure with Ignore.
// Answers the failures' places of detection, in order.
std::vector<int32_t> ExtractAll(TZipArchive& archive, const std::filesystem::path& target) {
  archive.BaseDir = U16(Utf8Path(target));
  std::vector<int32_t> failures;
  archive.OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                     int32_t nativeError, int32_t, const std::u16string&,
                                     TZAAction& action) {
    failures.push_back(nativeError);
    action = fxaIgnore;
  };
  archive.ExtractByMask(u"*.*", kDefaultSearchAttr, u"");
  return failures;
}

// An archive of one stored item whose central header is repeated count
// times under different names, every copy pointing at the same data.
Bytes SharedDataArchive(int count, const std::string& content) {
  const ZipLayout one = ZipWriter().Add(StoredEntry("item000.txt", content)).Build();
  Bytes bytes(one.bytes.begin(), one.bytes.begin() + one.centralDirStart);
  const Bytes header(one.bytes.begin() + one.centralDirStart, one.bytes.begin() + one.endRecord);
  for (int i = 0; i < count; ++i) {
    Bytes copy = header;
    char name[32];
    std::snprintf(name, sizeof name, "item%03d.txt", i);
    std::copy(name, name + 11, copy.begin() + kCentralHeaderSize);
    bytes.insert(bytes.end(), copy.begin(), copy.end());
  }
  Bytes end(one.bytes.begin() + one.endRecord, one.bytes.end());
  PutLE16(end, kEndEntriesOnDisk, static_cast<uint16_t>(count));
  PutLE16(end, kEndTotalEntries, static_cast<uint16_t>(count));
  PutLE32(end, kEndCentralDirSize, static_cast<uint32_t>(header.size() * count));
  PutLE32(end, kEndCentralDirOffset, static_cast<uint32_t>(one.centralDirStart));
  bytes.insert(bytes.end(), end.begin(), end.end());
  return bytes;
}

TEST(HostileExtractionTest, ItemsSharingOneDataRangeEachExtractTheSameBytes) {
  constexpr int kSharers = 300;
  const std::string content = "shared data";
  TempDir dir;
  auto archive = OpenBytes(dir, SharedDataArchive(kSharers, content));
  ASSERT_EQ(ItemsOf(*archive).Count(), kSharers);
  const std::filesystem::path target = dir / "target";
  EXPECT_TRUE(ExtractAll(*archive, target).empty());
  EXPECT_EQ(archive->WrittenCount(), kSharers);
  EXPECT_EQ(ReadFileBytes(target / "item000.txt"), BytesOf(content));
  EXPECT_EQ(ReadFileBytes(target / "item299.txt"), BytesOf(content));
}

// Each level is a stored archive holding the level below; the outermost
// has lost its directory, so every level's local header is found by the scan.
TEST(HostileExtractionTest, DeeplyNestedStoredArchivesUnderTheRecoveryScan) {
  constexpr int kDepth = 200;
  const std::string leaf = "innermost";
  Bytes level = ZipWriter().Add(StoredEntry("leaf.txt", leaf)).Build().bytes;
  std::vector<std::u16string> expected = {u"leaf.txt"};
  for (int i = 1; i < kDepth; ++i) {
    const std::string name = "level" + std::to_string(i) + ".zip";
    level =
        ZipWriter().Add(StoredEntry(name, std::string(level.begin(), level.end()))).Build().bytes;
    expected.insert(expected.begin(), U16(name));
  }
  const ZipLayout outer =
      ZipWriter().Add(StoredEntry("outer.zip", std::string(level.begin(), level.end()))).Build();
  Bytes damaged(outer.bytes.begin(), outer.bytes.begin() + outer.centralDirStart);
  const Bytes tail = BytesOf("lost directory");
  damaged.insert(damaged.end(), tail.begin(), tail.end());
  expected.insert(expected.begin(), u"outer.zip");

  TempDir dir;
  auto archive = OpenBytes(dir, damaged);
  EXPECT_EQ(NamesOf(*archive), expected);
  EXPECT_TRUE(ExtractAll(*archive, dir / "target").empty());
  EXPECT_EQ(ReadFileBytes(dir / "target" / "leaf.txt"), BytesOf(leaf));
  EXPECT_EQ(ReadFileBytes(dir / "target" / "outer.zip"), level);
}

// A deflated item of kBombSize zero bytes that declares kBombDeclaredSize.
ZipEntry LyingBomb(const std::string& name) {
  const Bytes zeros(kBombSize, 0);
  ZipEntry entry;
  entry.name = name;
  entry.method = kMethodDeflated;
  entry.data = Deflate(zeros);
  entry.crc32 = Crc32Of(zeros);
  entry.uncompressedSize = kBombDeclaredSize;
  return entry;
}

// Links planted in the target folder, to a folder outside it or inside it,
// are never followed: an item whose path crosses one fails and nothing
// outside the target changes. A link that is the item's own name is
// replaced, not written through.
TEST(HostileExtractionTest, LinksInTheTargetAreNeverFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "making symbolic links needs a privilege on Windows, and Wine makes none";
#else
  TempDir dir;
  const std::filesystem::path target = dir.Path() / "target";
  const std::filesystem::path outside = dir.Path() / "outside";
  std::filesystem::create_directories(target / "real" / "sub");
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink("../outside", target / "linkdir");
  std::filesystem::create_directory_symlink("real", target / "alias");
  std::filesystem::create_directory_symlink("../../outside", target / "real" / "deeper");
  { std::ofstream(outside / "secret.txt") << "outside"; }
  std::filesystem::create_symlink("../outside/secret.txt", target / "named.txt");
  const TreeSnapshot before = SnapshotOf(dir.Path());

  auto archive = OpenBytes(dir, ZipWriter()
                                    .Add(StoredEntry("linkdir/x.txt", "x"))
                                    .Add(StoredEntry("alias/y.txt", "y"))
                                    .Add(StoredEntry("real/deeper/z.txt", "z"))
                                    .Add(StoredEntry("real/sub/ok.txt", "ok"))
                                    .Add(StoredEntry("named.txt", "replaced"))
                                    .Build()
                                    .bytes);
  std::vector<std::string> messages;
  archive->BaseDir = U16(Utf8Path(target));
  archive->OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                      int32_t, int32_t, const std::u16string& message,
                                      TZAAction& action) {
    messages.push_back(Utf8FromUtf16(message));
    action = fxaIgnore;
  };
  archive->ExtractByMask(u"*.*", kDefaultSearchAttr, u"");

  ASSERT_EQ(messages.size(), 3u);
  for (const std::string& message : messages)
    EXPECT_NE(message.find("symbolic link in the way"), std::string::npos) << message;
  const auto unchangedPart = [](const TreeSnapshot& snapshot) {
    return Without(Without(Without(snapshot, "target/real/sub"), "target/named.txt"), "test.zip");
  };
  EXPECT_EQ(unchangedPart(SnapshotOf(dir.Path())), unchangedPart(before));
  EXPECT_EQ(ReadFileText(target / "real" / "sub" / "ok.txt"), "ok");
  EXPECT_FALSE(std::filesystem::is_symlink(target / "named.txt"));
  EXPECT_EQ(ReadFileText(target / "named.txt"), "replaced");
  EXPECT_EQ(ReadFileText(outside / "secret.txt"), "outside");
#endif
}

TEST(HostileExtractionTest, NoMoreThanTheDeclaredSizeReachesTheOutput) {
  TempDir dir;
  auto archive = OpenBytes(dir, ZipWriter().Add(LyingBomb("bomb.bin")).Build().bytes);
  TMemoryStream out;
  try {
    archive->ExtractItemToStream(0, out);
    FAIL() << "an item larger than it declares was accepted";
  } catch (const EZAException& e) {
    EXPECT_EQ(e.NativeError(), neEntryDataInvalid);
  }
  EXPECT_LE(out.Size(), kBombDeclaredSize);
}

struct DamageCase {
  std::string label;
  ZipEntry entry;
};

std::vector<DamageCase> DamagedItems(const std::string& name) {
  ZipEntry wrongCrc = StoredEntry(name, "new content");
  wrongCrc.crc32 = 0xDEADBEEF;
  ZipEntry brokenStream = DeflatedEntry(name, std::string(5000, 'x'));
  brokenStream.data[0] = 0xFF;  // a reserved block type
  ZipEntry cutShort = DeflatedEntry(name, std::string(5000, 'y'));
  cutShort.data.resize(cutShort.data.size() / 2);
  cutShort.uncompressedSize = 5000;
  ZipEntry tooLong = StoredEntry(name, "new content");
  tooLong.uncompressedSize = 5;
  return {{"wrong CRC-32", wrongCrc},
          {"damaged deflate stream", brokenStream},
          {"deflate stream cut short", cutShort},
          {"more data than declared", tooLong},
          {"ratio bomb", LyingBomb(name)}};
}

TEST(HostileExtractionTest, DamagedItemLeavesTheExistingFileIntact) {
  const std::string old = "old content";
  for (DamageCase& row : DamagedItems("keep.txt")) {
    SCOPED_TRACE(row.label);
    TempDir dir;
    const std::filesystem::path target = dir / "target";
    std::filesystem::create_directories(target);
    WriteFileBytes(target / "keep.txt", BytesOf(old));
    const TreeSnapshot before = SnapshotOf(target);
    auto archive = OpenBytes(dir, ZipWriter().Add(row.entry).Build().bytes);
    EXPECT_EQ(ExtractAll(*archive, target), std::vector<int32_t>{neEntryDataInvalid});
    EXPECT_EQ(SnapshotOf(target), before);
    EXPECT_EQ(archive->WrittenCount(), 0);
  }
}

}  // namespace
}  // namespace za::test
