// Finding the Zip64 end record when it is not where the locator says, and
// locator bytes that are no locator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

constexpr size_t kZip64EndSignature = 0;
constexpr size_t kJunk = 7;

const std::string kZip64EndSignatureBytes = SignatureBytes(kZip64EndRecordSignature);
const std::string kLocatorSignatureBytes = SignatureBytes(kZip64LocatorSignature);

ZipEntry Zip64Item(const std::string& name, const std::string& content) {
  ZipEntry entry = StoredEntry(name, content);
  entry.zip64 = true;
  return entry;
}

// Bytes shaped like a Zip64 end record (signature, size 44, zeros) that
// lie inside an item's name or comment; no zero byte, so no name is cut.
std::string FakeZip64EndRecord() {
  std::string bytes = kZip64EndSignatureBytes;
  bytes += std::string("\x2C\x01\x01\x01\x01\x01\x01\x01", 8);
  return bytes + std::string(44, '\x01');
}

struct Zip64Case {
  std::string label;
  ZipWriter writer;
  std::function<void(ZipLayout&)> damage;
  size_t prefix;
};

// The record's own signature, found in front of the locator, gives the
// directory; the archive opens as written, not rebuilt.
TEST(Zip64SearchTest, ARecordNotWhereTheLocatorSaysIsFoundByItsSignature) {
  const Bytes junk(kJunk, 'j');
  ZipEntry fakeInName = Zip64Item("a" + FakeZip64EndRecord(), "first");
  ZipEntry fakeInComment = Zip64Item("a", "first");
  fakeInComment.comment = FakeZip64EndRecord();
  const auto none = [](ZipLayout&) {};
  const std::vector<Zip64Case> cases = {
      {"behind junk", ZipWriter().Add(Zip64Item("a", "first")).Prefix(junk, false), none, kJunk},
      {"behind junk, signature bytes in a name", ZipWriter().Add(fakeInName).Prefix(junk, false),
       none, kJunk},
      {"behind junk, signature bytes in an item comment",
       ZipWriter().Add(fakeInComment).Prefix(junk, false), none, kJunk},
      {"behind junk, signature bytes in the archive comment",
       ZipWriter()
           .Add(Zip64Item("a", "first"))
           .Prefix(junk, false)
           .Comment(FakeZip64EndRecord() + kLocatorSignatureBytes + std::string(16, '\x01')),
       none, kJunk},
      {"locator pointing at the first local header", ZipWriter().Add(Zip64Item("a", "first")),
       [](ZipLayout& l) { PutLE64(l.bytes, l.zip64Locator + kZip64LocatorEndRecordOffset, 0); }, 0},
      {"locator pointing past the file", ZipWriter().Add(Zip64Item("a", "first")),
       [](ZipLayout& l) {
         PutLE64(l.bytes, l.zip64Locator + kZip64LocatorEndRecordOffset, l.bytes.size() - 10);
       },
       0},
  };
  for (const Zip64Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZipLayout layout = ZipWriter(c.writer).Add(StoredEntry("b", "second")).Zip64Records().Build();
    c.damage(layout);
    TempDir dir;
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
    EXPECT_TRUE(archive->DirManager->IsZip64());
    EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(layout.centralDirStart));
    EXPECT_EQ(archive->DirManager->PrefixLength, c.prefix);
    ASSERT_EQ(ItemsOf(*archive).Count(), 2);
    EXPECT_EQ(ItemsOf(*archive).ItemAt(1).Name, u"b");
    TMemoryStream first, second;
    archive->ExtractItemToStream(0, first);
    archive->ExtractItemToStream(1, second);
    EXPECT_EQ(first.Bytes(), BytesOf("first"));
    EXPECT_EQ(second.Bytes(), BytesOf("second"));
  }
}

// Its Zip64 end record lies at the very start, where the locator points.
TEST(Zip64SearchTest, AnEmptyZip64ArchiveOpensWithNoItems) {
  const ZipLayout layout = ZipWriter().Zip64Records().Build();
  ASSERT_EQ(layout.zip64EndRecord, 0u);
  TempDir dir;
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(ItemsOf(*archive).Count(), 0);
  EXPECT_TRUE(archive->DirManager->IsZip64());
  EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
}

// Locator bytes ending the last item's name or comment in an archive
// without Zip64 records: its end record describes the directory alone.
TEST(Zip64SearchTest, LocatorBytesInTheLastNameOrCommentAreNoLocator) {
  const std::string fakeLocator = kLocatorSignatureBytes + std::string(16, '\x01');
  ZipEntry inName = StoredEntry("last" + fakeLocator, "x");
  ZipEntry inComment = StoredEntry("last", "x");
  inComment.comment = "note" + fakeLocator;
  for (const ZipEntry& last : {inName, inComment}) {
    SCOPED_TRACE(last.comment.empty() ? "in the name" : "in the comment");
    const ZipLayout layout = ZipWriter().Add(StoredEntry("first", "f")).Add(last).Build();
    TempDir dir;
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
    EXPECT_FALSE(archive->DirManager->IsZip64());
    ASSERT_EQ(ItemsOf(*archive).Count(), 2);
    EXPECT_EQ(ItemsOf(*archive).ItemAt(1).Comment, last.comment);
    EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(layout.centralDirStart));
  }
}

// A Zip64 end record found nowhere (signature bytes in a name that do not
// end at the locator do not count): the recovery scan lists the items, or,
// with recovery switched off, opening fails as before.
TEST(Zip64SearchTest, ARecordFoundNowhereLeavesTheRecoveryScan) {
  for (const std::string& firstName : {std::string("a"), "a" + FakeZip64EndRecord()}) {
    SCOPED_TRACE(firstName.size());
    ZipLayout layout = ZipWriter()
                           .Add(Zip64Item(firstName, "first"))
                           .Add(StoredEntry("b", "second"))
                           .Zip64Records()
                           .Build();
    layout.bytes[layout.zip64EndRecord + kZip64EndSignature] = 'X';
    TempDir dir;
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_TRUE(archive->DirManager->DirectoryRebuilt);
    ASSERT_EQ(ItemsOf(*archive).Count(), 2);
    EXPECT_EQ(ItemsOf(*archive).ItemAt(1).Name, u"b");

    WriteFileBytes(dir / "strict.zip", layout.bytes);
    TZipArchive strict;
    strict.RecoverDamagedArchives = false;
    strict.FileName = U16(Utf8Path(dir / "strict.zip"));
    try {
      strict.Open();
      ADD_FAILURE() << "opened";
    } catch (const EZAException& e) {
      EXPECT_EQ(e.NativeError(), neZip64DirEndMissing);
    }
  }
}

}  // namespace
}  // namespace za::test
