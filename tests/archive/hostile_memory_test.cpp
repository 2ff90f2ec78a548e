// Peak memory of opening and testing archives that declare far more than
// they hold: it depends on the bytes of the file, never on the counts and
// sizes the records claim. Extracting the deepest name an archive can hold
// takes memory in step with the name's length.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <fstream>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/decoding/decode_stages.h"
#include "archive/format/zip_records.h"
#include "archive/os/unicode.h"
#ifndef _WIN32
#include "tests/support/deep_tree.h"
#include "tests/support/peak_memory.h"
#endif
#include "tests/support/open_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

// AddressSanitizer's shadow memory takes address space of its own, so no
// limit is set on it.
#if defined(__SANITIZE_ADDRESS__)
#define TERVANE_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANE_ADDRESS_SANITIZER
#endif
#endif

namespace za::test {
namespace {

constexpr int32_t kEveryAttribute = 0xFFFF;
constexpr uint64_t kFarBeyondAnyFile = uint64_t{1} << 62;
constexpr size_t kBombSize = 64 << 20;
constexpr size_t kCraftedFileSize = 4 << 20;
constexpr size_t kPackedNameLength = 5;
// The smallest 32-bit value without a zero byte, and an extra length in range.
constexpr uint32_t kZeroFreeSize = 0x01010101;
constexpr uint16_t kZeroFreeExtraLength = 0x0101;
constexpr size_t kOverlappingHeadersArea = 16 << 10;
// The longest name a central header holds is 65,535 bytes: 32,766 folders
// of one letter and a file.
constexpr int kDeepestNameFolders = 32766;
// What a copy of the whole path per folder would take (about 2 GiB for that
// name) fails at once under this limit instead of filling the machine.
#ifndef _WIN32
constexpr rlim_t kAddressSpaceRoom = rlim_t{512} << 20;
#endif
// Room for the decoder's buffers, the inflater and the allocator's own
// bookkeeping; far below what any of the declared values would take.
constexpr int64_t kAllowedGrowthKiB = 48 << 10;
// Items the recovery scan really finds take memory of their own: a record,
// its name and its place in the name index for every 35 bytes of the file
// at most. Measured at about 27 bytes per byte of such a file with the
// sanitizers' red zones; the allowance leaves room above that.
constexpr int64_t kRecoveredItemBytesPerFileByte = 40;

#ifndef _WIN32  // the cases below run on POSIX systems only
void OpenAndTestEveryItem(const std::string& path) {
  TZipArchive archive;
  archive.FileName = Utf16FromUtf8(path);
  archive.Open();
  archive.SelectByMask(u"*.*", kEveryAttribute, u"");
  archive.ProcessSelectedItems(poTest);
}

Bytes Zip64CountBeyondTheFile() {
  ZipLayout layout = ZipWriter().Add(StoredEntry("a.txt", "a")).Zip64Records().Build();
  PutLE64(layout.bytes, layout.zip64EndRecord + kZip64EndTotalEntries, 0xFFFFFFFF);
  return layout.bytes;
}

Bytes Zip64SizeBeyondTheFile() {
  ZipEntry entry = StoredEntry("big.bin", "small");
  entry.zip64 = true;
  ZipLayout layout = ZipWriter().Add(entry).Build();
  const size_t field = layout.centralHeaders[0] + kCentralHeaderSize + entry.name.size();
  PutLE64(layout.bytes, field + kExtraFieldHeaderSize, kFarBeyondAnyFile);
  return layout.bytes;
}

Bytes Bomb(bool declared) {
  const Bytes zeros(kBombSize, 0);
  ZipEntry entry;
  entry.name = "bomb.bin";
  entry.method = kMethodDeflated;
  entry.data = Deflate(zeros);
  entry.crc32 = Crc32Of(zeros);
  if (!declared) entry.uncompressedSize = 1000;
  return ZipWriter().Add(entry).Build().bytes;
}

// A file packed with empty local headers of distinct short names and
// nothing else: about the most items the recovery scan can find in a file
// of this size.
Bytes PackedLocalHeaders() {
  Bytes bytes;
  for (uint32_t i = 0; bytes.size() + kLocalHeaderSize + kPackedNameLength <= kCraftedFileSize;
       ++i) {
    std::string name(kPackedNameLength, '\0');
    for (size_t k = 0; k < kPackedNameLength; ++k)
      name[k] = static_cast<char>('a' + (i >> (4 * k)) % 16);
    const Bytes one = ZipWriter().Add(StoredEntry(name, "")).Build().bytes;
    bytes.insert(bytes.end(), one.begin(), one.begin() + kLocalHeaderSize + kPackedNameLength);
  }
  return bytes;
}

// Local headers without a zero byte, each 30 bytes after the last and each
// declaring a name of 65535 bytes: the names overlap, so every header would
// read the ones after it as its name. The declared sizes must stay below
// the file's length, so the file is padded to hold them.
Bytes OverlappingNames() {
  Bytes header(kLocalHeaderSize, 0x01);
  const Bytes signature = BytesOf(SignatureBytes(kLocalHeaderSignature));
  std::copy(signature.begin(), signature.end(), header.begin());
  PutLE32(header, kLocalCompressedSize, kZeroFreeSize);
  PutLE32(header, kLocalUncompressedSize, kZeroFreeSize);
  PutLE16(header, kLocalNameLength, 0xFFFF);
  PutLE16(header, kLocalExtraLength, kZeroFreeExtraLength);
  Bytes bytes;
  while (bytes.size() < kOverlappingHeadersArea)
    bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.resize(bytes.size() + 0x10000, 'n');
  bytes.resize(kZeroFreeSize + 1, 0);
  return bytes;
}

struct MemoryCase {
  std::string label;
  Bytes bytes;
  int64_t bytesPerFileByte;  // growth allowed beyond the fixed room
};

#endif

TEST(HostileMemoryTest, PeakMemoryFollowsTheFileNotItsClaims) {
#ifdef _WIN32
  GTEST_SKIP() << "peak memory is measured in a forked child through /proc";
#else
  const std::vector<MemoryCase> cases = {
      {"Zip64 entry count beyond the file", Zip64CountBeyondTheFile(), 0},
      {"Zip64 item size beyond the file", Zip64SizeBeyondTheFile(), 0},
      {"ratio bomb, declared", Bomb(true), 0},
      {"ratio bomb, lying", Bomb(false), 0},
      {"file packed with local headers", PackedLocalHeaders(), kRecoveredItemBytesPerFileByte},
      {"local headers inside each other's names", OverlappingNames(), 0},
  };
  for (const MemoryCase& row : cases) {
    SCOPED_TRACE(row.label);
    TempDir dir;
    WriteFileBytes(dir / "hostile.zip", row.bytes);
    const std::string path = Utf8Path(dir / "hostile.zip");
    const int64_t growth = PeakMemoryGrowthKiB([&] { OpenAndTestEveryItem(path); });
    if (growth < 0) GTEST_SKIP() << "peak resident memory cannot be measured here";
    const int64_t fileKiB = static_cast<int64_t>(row.bytes.size() >> 10);
    EXPECT_LE(growth, kAllowedGrowthKiB + row.bytesPerFileByte * fileKiB);
  }
#endif
}

// The recovery scan keeps a record for every header it finds, and a file of
// back-to-back empty headers of one-letter names holds one every 31 bytes:
// what a record takes is what such a file costs. Measured at about 100
// bytes an item (150 before the record went from 136 bytes to 88), and at
// about 140 with the sanitizers' red zones, shadow memory and quarantine.
#ifdef TERVANE_ADDRESS_SANITIZER
constexpr int64_t kBytesPerFoundItem = 170;
#else
constexpr int64_t kBytesPerFoundItem = 120;
#endif
TEST(HostileMemoryTest, RecoveryScanKeepsEachFoundItemSmall) {
#ifdef _WIN32
  GTEST_SKIP() << "peak memory is measured in a forked child through /proc";
#else
  constexpr int32_t kHeaders = 300000;
  constexpr int64_t kFixedRoomKiB = 4 << 10;
  const Bytes one = ZipWriter().Add(StoredEntry("a", "")).Build().bytes;
  Bytes bytes;
  bytes.reserve(size_t{kHeaders} * (kLocalHeaderSize + 1));
  for (int32_t i = 0; i < kHeaders; ++i)
    bytes.insert(bytes.end(), one.begin(), one.begin() + kLocalHeaderSize + 1);
  TempDir dir;
  EXPECT_EQ(ItemsOf(*OpenBytes(dir, bytes, "headers.zip")).Count(), kHeaders);
  const std::string path = Utf8Path(dir / "headers.zip");
  const int64_t growth = PeakMemoryGrowthKiB([&] {
    TZipArchive archive;
    archive.FileName = Utf16FromUtf8(path);
    archive.Open();
  });
  if (growth < 0) GTEST_SKIP() << "peak resident memory cannot be measured here";
  EXPECT_LE(growth, kFixedRoomKiB + kBytesPerFoundItem * kHeaders / 1024);
#endif
}

#ifndef _WIN32
// The address space the process has taken so far, in bytes; 0 when unknown.
rlim_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
  return 0;
}
#endif

// A memory file system where there is one: a disk's file system takes from
// seconds to minutes, as busy as it is, to remove tens of thousands of
// nested folders.
#ifndef _WIN32
std::filesystem::path ParentOfDeepTrees() {
  constexpr char kMemoryFileSystem[] = "/dev/shm";
  return ::access(kMemoryFileSystem, W_OK | X_OK) == 0 ? std::filesystem::path(kMemoryFileSystem)
                                                       : std::filesystem::temp_directory_path();
}
#endif

// Folders below the target are made and opened one at a time from the one
// above, past the longest path the system takes in one call.
TEST(HostileMemoryTest, DeepestNameIsExtractedInMemoryLinearInItsLength) {
#ifdef _WIN32
  GTEST_SKIP() << "limits the address space by setrlimit and walks the tree by POSIX descriptors";
#else
  std::string name;
  for (int level = 0; level < kDeepestNameFolders; ++level) name += "d/";
  name += "f";
  TempDir dir(ParentOfDeepTrees());
  WriteFileBytes(dir / "deep.zip", ZipWriter().Add(StoredEntry(name, "deep")).Build().bytes);
  const std::string path = Utf8Path(dir / "deep.zip");
  const std::filesystem::path target = dir / "target";
  const int64_t growth = PeakMemoryGrowthKiB([&] {
#ifndef TERVANE_ADDRESS_SANITIZER
    const rlim_t inUse = AddressSpaceInUse();
    const rlimit limit{inUse + kAddressSpaceRoom, inUse + kAddressSpaceRoom};
    if (inUse > 0) ::setrlimit(RLIMIT_AS, &limit);
#endif
    TZipArchive archive;
    archive.FileName = Utf16FromUtf8(path);
    archive.Open();
    archive.BaseDir = Utf16FromUtf8(Utf8Path(target));
    archive.OnProcessFileFailure = [](TComponent*, const std::u16string&, TZAProcessOperation,
                                      int32_t, int32_t, const std::u16string&,
                                      TZAAction& action) { action = fxaAbort; };
    archive.ExtractByMask(u"*.*", kEveryAttribute, u"");
  });
  EXPECT_EQ(ReadFileBelow(target, name), "deep");
  EXPECT_TRUE(RemoveDeepTree(target));
  if (growth < 0) GTEST_SKIP() << "peak resident memory cannot be measured here";
  EXPECT_LE(growth, kAllowedGrowthKiB);
#endif
}

}  // namespace
}  // namespace za::test
