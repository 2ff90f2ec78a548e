// Reading the central directory: Zip64 records and fields, extra fields,
// and directories the file cannot hold.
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

Bytes Zip64Field(std::initializer_list<uint64_t> values) {
  Bytes data;
  for (uint64_t v : values) {
    for (int k = 0; k < 8; ++k) data.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  return ExtraField(kZip64ExtraFieldId, data);
}

TEST(CentralDirectoryTest, ReadsTheFixedFieldsNameExtraAndComment) {
  TempDir dir;
  ZipEntry entry = DeflatedEntry("docs/read me.txt", "hello hello hello");
  entry.comment = "item comment";
  entry.externalAttributes = 0x21;
  entry.centralExtra = ExtraField(0xCAFE, BytesOf("xyz"));
  const ZipLayout layout = ZipWriter().Add(entry).Comment("archive comment").Build();
  auto archive = OpenBytes(dir, layout.bytes);
  const TDirItem& item = ItemsOf(*archive).ItemAt(0);
  EXPECT_EQ(item.Name, u"docs/read me.txt");
  EXPECT_EQ(item.Method, 8);
  EXPECT_EQ(item.ActualMethod, 8);
  EXPECT_EQ(item.Crc32, Crc32Of(BytesOf("hello hello hello")));
  EXPECT_EQ(item.UncompressedSize, 17u);
  EXPECT_EQ(item.ExternalAttributes, 0x21u);
  EXPECT_EQ(item.Comment, "item comment");
  ASSERT_EQ(item.ExtraFields.size(), 1u);
  EXPECT_EQ(item.ExtraFields[0].HeaderID, 0xCAFE);
  EXPECT_EQ(*item.ExtraFields[0].Data, BytesOf("xyz"));
  EXPECT_FALSE(item.HasZip64Info);
  EXPECT_EQ(archive->DirManager->ArchiveComment, "archive comment");
  EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(layout.centralDirStart));
}

TEST(CentralDirectoryTest, Zip64FieldSuppliesTheSaturatedValuesOnly) {
  TempDir dir;
  const uint64_t big = 0x123456789ull;
  ZipEntry both = StoredEntry("both", "");
  both.centralExtra = Zip64Field({big, big + 1});
  ZipEntry onlyPacked = StoredEntry("packed", "");
  onlyPacked.centralExtra = Zip64Field({big + 2});
  ZipLayout layout = ZipWriter().Add(both).Add(onlyPacked).Build();
  PutLE32(layout.bytes, layout.centralHeaders[0] + kCentralCompressedSize, 0xFFFFFFFF);
  PutLE32(layout.bytes, layout.centralHeaders[0] + kCentralUncompressedSize, 0xFFFFFFFF);
  PutLE32(layout.bytes, layout.centralHeaders[1] + kCentralCompressedSize, 0xFFFFFFFF);
  auto archive = OpenBytes(dir, layout.bytes);

  const TDirItem& first = ItemsOf(*archive).ItemAt(0);
  EXPECT_TRUE(first.HasZip64Info);
  EXPECT_EQ(first.Zip64UncompressedSize(), big);
  EXPECT_EQ(first.Zip64CompressedSize(), big + 1);
  EXPECT_EQ(first.UnpackedSize(), big);
  const TDirItem& second = ItemsOf(*archive).ItemAt(1);
  EXPECT_EQ(second.Zip64UncompressedSize(), 0u);
  EXPECT_EQ(second.Zip64CompressedSize(), big + 2);
}

// A saturated size whose Zip64 value is missing, with no Zip64 field or
// with one too short to hold it, is the size it says: 4,294,967,295 bytes,
// never 0.
TEST(CentralDirectoryTest, ASaturatedSizeWithoutItsZip64ValueIsThatSize) {
  for (const bool shortField : {false, true}) {
    TempDir dir;
    ZipEntry entry = StoredEntry("short", "");
    if (shortField) entry.centralExtra = ExtraField(kZip64ExtraFieldId, Bytes{1, 2, 3, 4});
    ZipLayout layout = ZipWriter().Add(entry).Build();
    PutLE32(layout.bytes, layout.centralHeaders[0] + kCentralUncompressedSize, 0xFFFFFFFF);
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_EQ(ItemsOf(*archive).ItemAt(0).HasZip64Info, shortField);
    EXPECT_EQ(ItemsOf(*archive).ItemAt(0).UnpackedSize(), 0xFFFFFFFFu) << shortField;
  }
}

TEST(CentralDirectoryTest, Zip64ArchiveIsReadThroughItsLocatorAndEndRecord) {
  TempDir dir;
  ZipEntry entry = StoredEntry("big.bin", "content");
  entry.zip64 = true;
  const ZipLayout layout =
      ZipWriter().Add(entry).Add(StoredEntry("small.txt", "s")).Zip64Records().Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_TRUE(archive->DirManager->IsZip64());
  ASSERT_EQ(ItemsOf(*archive).Count(), 2);
  const TDirItem& item = ItemsOf(*archive).ItemAt(0);
  EXPECT_EQ(item.CompressedSize, 0xFFFFFFFFu);
  EXPECT_EQ(item.PackedSize(), 7u);
  EXPECT_EQ(item.UnpackedSize(), 7u);
  EXPECT_EQ(item.HeaderOffset(), 0u);
  EXPECT_EQ(ItemsOf(*archive).ItemAt(1).Name, u"small.txt");
}

// Directories whose end record announces what the file cannot hold are
// rebuilt from the local headers, without allocating for the claim.
TEST(CentralDirectoryTest, CountsAndSizesTheDirectoryCannotHoldMeanARebuild) {
  const struct {
    const char* what;
    std::function<void(ZipLayout&)> damage;
  } cases[] = {
      {"full 16-bit count without Zip64",
       [](ZipLayout& l) { PutLE16(l.bytes, l.endRecord + kEndTotalEntries, 0xFFFF); }},
      {"count beyond the directory size",
       [](ZipLayout& l) { PutLE16(l.bytes, l.endRecord + kEndTotalEntries, 3); }},
      {"directory size beyond the file",
       [](ZipLayout& l) { PutLE32(l.bytes, l.endRecord + kEndCentralDirSize, 0x7FFFFFF0); }},
      {"negative directory size",
       [](ZipLayout& l) { PutLE32(l.bytes, l.endRecord + kEndCentralDirSize, 0x80000000); }},
      {"name running past the file",
       [](ZipLayout& l) { PutLE16(l.bytes, l.centralHeaders[1] + kCentralNameLength, 0xF000); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ZipLayout layout =
        ZipWriter().Add(StoredEntry("one.txt", "1")).Add(StoredEntry("two.txt", "2")).Build();
    c.damage(layout);
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_EQ(NamesOf(*archive), (std::vector<std::u16string>{u"one.txt", u"two.txt"})) << c.what;
    EXPECT_EQ(archive->DirManager->CentralDirStart, static_cast<int64_t>(layout.bytes.size()))
        << c.what;
  }
}

TEST(CentralDirectoryTest, AHugeZip64CountIsBoundedByTheDirectoryBytes) {
  TempDir dir;
  ZipLayout layout = ZipWriter().Add(StoredEntry("only", "x")).Zip64Records().Build();
  PutLE64(layout.bytes, layout.zip64EndRecord + kZip64EndTotalEntries, 0xFFFFFFFFull);
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_EQ(NamesOf(*archive), std::vector<std::u16string>{u"only"});
  EXPECT_LT(ItemsOf(*archive).Capacity(), 10000);
}

TEST(CentralDirectoryTest, AFieldLongerThanItsAreaIsCutToTheArea) {
  TempDir dir;
  ZipEntry entry = StoredEntry("f", "");
  entry.centralExtra = ExtraField(0xBEEF, BytesOf("abcdef"));
  entry.comment = "zz";
  ZipLayout layout = ZipWriter().Add(entry).Build();
  PutLE16(layout.bytes, layout.centralHeaders[0] + kCentralHeaderSize + 1 + 2,
          200);  // declared data size
  auto archive = OpenBytes(dir, layout.bytes);
  const TDirItem& item = ItemsOf(*archive).ItemAt(0);
  ASSERT_EQ(item.ExtraFields.size(), 1u);
  EXPECT_EQ(item.ExtraFields[0].DataSize, 6);
  EXPECT_EQ(item.Comment, "zz");
}

// A directory whose place is off by a byte, or whose header has lost its
// signature, holds no headers there: it is damage, and the items come from
// the local headers, never as garbage read from the wrong bytes.
TEST(CentralDirectoryTest, AHeaderWithoutItsSignatureMakesTheDirectoryBeRebuilt) {
  const struct {
    const char* what;
    std::function<void(ZipLayout&)> damage;
  } cases[] = {
      {"directory one byte off",
       [](ZipLayout& l) {
         PutLE32(l.bytes, l.endRecord + kEndCentralDirSize,
                 static_cast<uint32_t>(l.endRecord - l.centralDirStart + 1));
       }},
      {"second header's signature changed",
       [](ZipLayout& l) { PutLE32(l.bytes, l.centralHeaders[1], 0x12345678); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ZipLayout layout =
        ZipWriter().Add(StoredEntry("a.txt", "a")).Add(StoredEntry("b.txt", "bb")).Build();
    c.damage(layout);
    auto archive = OpenBytes(dir, layout.bytes);
    EXPECT_TRUE(archive->DirManager->DirectoryRebuilt);
    EXPECT_EQ(NamesOf(*archive), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
  }
}

// One to three bytes after the last field, too few for a field header, are
// padding (writers align data so, with zeros or other bytes): other readers
// pass over them, in the central header as in the local one.
TEST(CentralDirectoryTest, PaddingAfterTheLastExtraFieldIsPassedOver) {
  const Bytes timeField = ExtraField(0x5455, Bytes{1, 0, 0, 0, 0});
  for (const Bytes& field : {Bytes(), timeField}) {
    for (const size_t padding : {1, 2, 3}) {
      for (const uint8_t fill : {0x00, 0xFF}) {
        SCOPED_TRACE(std::to_string(field.size()) + " field bytes, " + std::to_string(padding) +
                     " of " + std::to_string(fill));
        ZipEntry entry = StoredEntry("a.txt", "aaa");
        entry.centralExtra = field;
        entry.centralExtra.insert(entry.centralExtra.end(), padding, fill);
        entry.localExtra = entry.centralExtra;
        TempDir dir;
        auto archive =
            OpenBytes(dir, ZipWriter().Add(entry).Add(StoredEntry("b.txt", "bb")).Build().bytes);
        EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
        ASSERT_EQ(ItemsOf(*archive).Count(), 2);
        EXPECT_EQ(ItemsOf(*archive).ItemAt(0).ExtraFields.size(), field.empty() ? 0u : 1u);
        TMemoryStream out;
        archive->ExtractItemToStream(0, out);
        EXPECT_EQ(out.Bytes(), BytesOf("aaa"));
      }
    }
  }
}

// Names need not be unique: nameless items are items like any other.
TEST(CentralDirectoryTest, ItemsWithEmptyNamesAreRead) {
  TempDir dir;
  const ZipLayout layout = ZipWriter()
                               .Add(StoredEntry("", "a"))
                               .Add(StoredEntry("", "bb"))
                               .Add(StoredEntry("c", "c"))
                               .Build();
  auto archive = OpenBytes(dir, layout.bytes);
  EXPECT_FALSE(archive->DirManager->DirectoryRebuilt);
  EXPECT_EQ(NamesOf(*archive), (std::vector<std::u16string>{u"", u"", u"c"}));
  EXPECT_EQ(archive->DirManager->Items().NameIndex.IndexOf(u"C"), 2);
  TMemoryStream second;
  archive->ExtractItemToStream(1, second);
  EXPECT_EQ(second.Bytes(), BytesOf("bb"));
}

TEST(CentralDirectoryTest, EncryptionIsRecognisedFromFlagAndAesField) {
  TempDir dir;
  ZipEntry traditional = StoredEntry("t", "x");
  traditional.flags = 1;
  ZipEntry aes = StoredEntry("a", "x");
  aes.flags = 1;
  aes.method = 99;
  aes.centralExtra = AesField(3, 8);
  ZipEntry late = aes;
  late.name = "late";
  late.versionNeeded = 0x4114;  // a version no standard archive uses
  ZipEntry badStrength = aes;
  badStrength.name = "bad";
  badStrength.centralExtra = AesField(4, 8);
  auto archive = OpenBytes(
      dir, ZipWriter().Add(traditional).Add(aes).Add(late).Add(badStrength).Build().bytes);
  const TZADirArray& items = ItemsOf(*archive);
  EXPECT_EQ(items.ItemAt(0).EncryptionAlgorithm, caPkzipClassic);
  EXPECT_EQ(items.ItemAt(1).EncryptionAlgorithm, caAES_256);
  EXPECT_EQ(items.ItemAt(1).ActualMethod, 8);
  // The version needed takes no part: the field is read whatever it says.
  EXPECT_EQ(items.ItemAt(2).EncryptionAlgorithm, caAES_256);
  EXPECT_EQ(items.ItemAt(2).ActualMethod, 8);
  // An unknown key strength leaves the algorithm; the field's method counts.
  EXPECT_EQ(items.ItemAt(3).EncryptionAlgorithm, caPkzipClassic);
  EXPECT_EQ(items.ItemAt(3).ActualMethod, 8);
}

}  // namespace
}  // namespace za::test
