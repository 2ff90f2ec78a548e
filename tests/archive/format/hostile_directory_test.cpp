// Directories that lie: declared counts, sizes and lengths that run past
// the file or their own areas. Each archive either opens with the items the
// file really holds or fails with a reader error; none may crash or make
// the reader allocate for what the file cannot hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/format/zip_records.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"
#include "tests/support/zip_writer.h"

namespace za::test {
namespace {

constexpr uint64_t kFarBeyondAnyFile = uint64_t{1} << 62;

// What opening gives: the names of the items, or the kind of failure.
std::string OpenOutcome(const Bytes& bytes) {
  TempDir dir;
  try {
    auto archive = OpenBytes(dir, bytes);
    std::string names = "items:";
    for (const std::u16string& name : NamesOf(*archive))
      names += " " + std::string(name.begin(), name.end());
    return names;
  } catch (const EZAException& e) {
    return "EZAException " + std::to_string(e.NativeError());
  } catch (const EReadError&) {
    return "EReadError";
  }
}

ZipLayout TwoItems(bool zip64Records = false) {
  return ZipWriter()
      .Add(StoredEntry("one.txt", "first item"))
      .Add(DeflatedEntry("two.txt", "second item"))
      .Zip64Records(zip64Records)
      .Build();
}

struct DirectoryCase {
  std::string label;
  bool zip64Records;
  std::function<void(ZipLayout&)> damage;
  std::string outcome;
};

TEST(HostileDirectoryTest, DeclaredCountsSizesAndLengthsBeyondTheFile) {
  const std::string bothItems = "items: one.txt two.txt";
  const std::vector<DirectoryCase> cases = {
      {"entry count beyond the directory", false,
       [](ZipLayout& z) { PutLE16(z.bytes, z.endRecord + kEndTotalEntries, 0xFFFE); }, bothItems},
      {"saturated entry count without Zip64", false,
       [](ZipLayout& z) { PutLE16(z.bytes, z.endRecord + kEndTotalEntries, 0xFFFF); }, bothItems},
      {"directory size beyond the file", false,
       [](ZipLayout& z) { PutLE32(z.bytes, z.endRecord + kEndCentralDirSize, 0xFFFFFF00); },
       bothItems},
      {"Zip64 entry count beyond the file", true,
       [](ZipLayout& z) { PutLE64(z.bytes, z.zip64EndRecord + kZip64EndTotalEntries, 0xFFFFFFFF); },
       bothItems},
      {"Zip64 entry count beyond 32 bits", true,
       [](ZipLayout& z) {
         PutLE64(z.bytes, z.zip64EndRecord + kZip64EndTotalEntries, kFarBeyondAnyFile + 2);
       },
       bothItems},
      {"Zip64 directory size beyond the file", true,
       [](ZipLayout& z) {
         PutLE64(z.bytes, z.zip64EndRecord + kZip64EndCentralDirSize, kFarBeyondAnyFile);
       },
       bothItems},
      {"Zip64 locator pointing past the end", true,
       [](ZipLayout& z) {
         PutLE64(z.bytes, z.zip64Locator + kZip64LocatorEndRecordOffset, kFarBeyondAnyFile);
       },
       bothItems},
      {"Zip64 locator pointing inside the data", true,
       [](ZipLayout& z) { PutLE64(z.bytes, z.zip64Locator + kZip64LocatorEndRecordOffset, 0); },
       bothItems},
      {"central name running past the directory", false,
       [](ZipLayout& z) { PutLE16(z.bytes, z.centralHeaders[1] + kCentralNameLength, 0xFFFF); },
       bothItems},
      {"central extra area running past the directory", false,
       [](ZipLayout& z) { PutLE16(z.bytes, z.centralHeaders[1] + kCentralExtraLength, 0xFFFF); },
       bothItems},
      {"local name running past the file", false,
       [](ZipLayout& z) {
         z.bytes.resize(z.centralDirStart);
         PutLE16(z.bytes, z.localHeaders[1] + kLocalNameLength, 0xFFFF);
       },
       "items: one.txt "},
  };
  for (const DirectoryCase& row : cases) {
    SCOPED_TRACE(row.label);
    ZipLayout layout = TwoItems(row.zip64Records);
    row.damage(layout);
    EXPECT_EQ(OpenOutcome(layout.bytes), row.outcome);
  }
}

// An extra field whose declared data size runs past the extra area of its
// header, in the central directory and in the local header.
TEST(HostileDirectoryTest, ExtraFieldRunningPastItsArea) {
  ZipEntry entry = StoredEntry("item.txt", "content");
  Bytes field = ExtraField(kZip64ExtraFieldId, Bytes(8, 0));
  PutLE16(field, 2, 0xFF00);
  entry.centralExtra = field;
  entry.localExtra = field;
  const ZipLayout layout = ZipWriter().Add(entry).Build();
  EXPECT_EQ(OpenOutcome(layout.bytes), "items: item.txt");
}

// Under the recovery scan, a local header that lies inside the name of an
// item found before belongs to that name and is no item of its own.
TEST(HostileDirectoryTest, LocalHeaderInsideANameIsNoItem) {
  const ZipLayout inner = ZipWriter().Add(StoredEntry("inner.txt", "inner data")).Build();
  const std::string innerLocal(inner.bytes.begin(), inner.bytes.begin() + inner.centralDirStart);
  const ZipLayout outer = ZipWriter().Add(StoredEntry("outer" + innerLocal, "outer data")).Build();
  const Bytes directoryLost(outer.bytes.begin(), outer.bytes.begin() + outer.centralDirStart);
  TempDir dir;
  auto archive = OpenBytes(dir, directoryLost);
  ASSERT_EQ(ItemsOf(*archive).Count(), 1);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(0).LocalHeaderOffset, 0u);
  TMemoryStream out;
  archive->ExtractItemToStream(0, out);
  EXPECT_EQ(out.Bytes(), BytesOf("outer data"));
}

}  // namespace
}  // namespace za::test
