// Every item the reader reports sound is what its central record says: its
// output, decoded alone into memory, tested in the item loop or extracted to
// disk, has the declared size and (checked with zlib, not the reader) the
// declared CRC-32; and an item whose sizes say it holds data never comes out
// as nothing. Each row is an archive made by the test writer, most with one
// mutation, and names the items that must come out sound: all others fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/format/zip_records.h"
#include "archive/os/unicode.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/item_encryption.h"
#include "tests/support/sound_item_oracle.h"
#include "tests/support/zip_writer.h"

namespace za::test {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "pw";
const std::string kText = "every sound item is what its CRC-32 says\n";
// A version needed that no standard archive uses.
constexpr uint16_t kOddVersionNeeded = 0x4114;

ZipEntry WithVersionNeeded(ZipEntry entry, uint16_t version) {
  entry.versionNeeded = version;
  return entry;
}

ZipEntry WithAttributes(ZipEntry entry, uint16_t madeBy, uint32_t attributes) {
  entry.versionMadeBy = madeBy;
  entry.externalAttributes = attributes;
  return entry;
}

// One bit of the packed data flipped after its CRC-32 was taken.
ZipEntry Flipped(ZipEntry entry, size_t at = 3) {
  if (!entry.crc32) entry.crc32 = Crc32Of(entry.data);
  entry.data.at(at) ^= 0x20;
  return entry;
}

ZipEntry Aes(const std::string& name, uint16_t vendorVersion) {
  const Bytes plain = BytesOf(kText);
  ZipEntry entry;
  entry.name = name;
  entry.data = EncryptAes(256, kPassword, plain);
  entry.method = 99;
  entry.flags = 0x1;
  entry.versionNeeded = 51;
  entry.crc32 = vendorVersion == 1 ? Crc32Of(plain) : 0;
  entry.uncompressedSize = static_cast<uint32_t>(plain.size());
  entry.localExtra = entry.centralExtra = AesField(3, 0, vendorVersion);
  return entry;
}

ZipEntry Traditional(const std::string& name) {
  ZipEntry entry = StoredEntry(name, kText);
  const uint32_t crc = Crc32Of(entry.data);
  entry.data = EncryptTraditional(kPassword, static_cast<uint8_t>(crc >> 24), entry.data);
  entry.flags = 0x1;
  entry.crc32 = crc;
  entry.uncompressedSize = static_cast<uint32_t>(kText.size());
  return entry;
}

Bytes Build(std::vector<ZipEntry> entries) {
  ZipWriter writer;
  for (auto& entry : entries) writer.Add(std::move(entry));
  return writer.Build().bytes;
}

struct Case {
  const char* what;
  std::function<Bytes()> archive;
  std::set<std::string> sound;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"sound items of every kind",
       [] {
         return Build({StoredEntry("stored.txt", kText), DeflatedEntry("deflated.txt", kText),
                       FolderEntry("folder/"), StoredEntry("empty.txt", ""), Aes("ae2.txt", 2),
                       Aes("ae1.txt", 1), Traditional("traditional.txt")});
       },
       {"stored.txt", "deflated.txt", "folder/", "empty.txt", "ae2.txt", "ae1.txt",
        "traditional.txt"}},
      {"a flipped byte in stored, deflated, AES and traditional data",
       [] {
         return Build({Flipped(StoredEntry("stored.txt", kText)),
                       Flipped(DeflatedEntry("deflated.txt", kText + kText), 6),
                       Flipped(Aes("ae2.txt", 2), 30), Flipped(Traditional("traditional.txt"), 20),
                       StoredEntry("intact.txt", kText)});
       },
       {"intact.txt"}},
      {"version needed 0x4114: checked like any other",
       [] {
         return Build(
             {WithVersionNeeded(StoredEntry("sound.txt", kText), kOddVersionNeeded),
              WithVersionNeeded(Flipped(StoredEntry("stored.txt", kText)), kOddVersionNeeded),
              WithVersionNeeded(Flipped(DeflatedEntry("deflated.txt", kText), 6),
                                kOddVersionNeeded),
              WithVersionNeeded(Flipped(Traditional("traditional.txt"), 20), kOddVersionNeeded),
              WithVersionNeeded(Aes("aes.txt", 2), kOddVersionNeeded),
              WithVersionNeeded(Flipped(Aes("aes-flipped.txt", 2), 30), kOddVersionNeeded)});
       },
       {"sound.txt", "aes.txt"}},
      {"AE-1 with a wrong CRC-32, AE-2 with any",
       [] {
         ZipEntry ae1 = Aes("ae1.txt", 1);
         ae1.crc32 = 0xDEADBEEF;
         ZipEntry ae2 = Aes("ae2.txt", 2);
         ae2.crc32 = 0xDEADBEEF;
         return Build({ae1, ae2});
       },
       {"ae2.txt"}},
      {"a declared size one byte off",
       [] {
         ZipEntry longer = StoredEntry("longer.txt", kText);
         longer.uncompressedSize = static_cast<uint32_t>(kText.size() + 1);
         ZipEntry shorter = DeflatedEntry("shorter.txt", kText);
         shorter.uncompressedSize = static_cast<uint32_t>(kText.size() - 1);
         return Build({longer, shorter});
       },
       {}},
      {"folder signs against data",
       [] {
         ZipEntry deflatedFolder = DeflatedEntry("deflated-folder/", "");
         deflatedFolder.externalAttributes = faDirectory;
         return Build({
             // The folder attribute on an item with data, made elsewhere than Unix.
             WithAttributes(StoredEntry("app/new.bin", kText), 20, faDirectory),
             // Made on Unix: a regular-file mode beside the folder attribute is a file.
             WithAttributes(DeflatedEntry("unix-file.txt", kText), kMadeOnUnix,
                            UnixExternalAttributes(0100755, faDirectory)),
             // A folder by its Unix mode, and by its name, each with data.
             WithAttributes(StoredEntry("unix-folder", kText), kMadeOnUnix,
                            UnixExternalAttributes(040755, 0)),
             WithAttributes(StoredEntry("named-folder/", kText), kMadeOnUnix,
                            UnixExternalAttributes(0100644, 0)),
             // A folder deflated into two bytes of nothing is a sound folder.
             deflatedFolder,
             WithAttributes(FolderEntry("unix-empty-folder"), kMadeOnUnix,
                            UnixExternalAttributes(040755, faDirectory)),
         });
       },
       {"unix-file.txt", "deflated-folder/", "unix-empty-folder"}},
      {"an archive cut in the second item's data",
       [] {
         const ZipLayout layout = ZipWriter()
                                      .Add(StoredEntry("first.txt", kText))
                                      .Add(StoredEntry("second.txt", kText + kText + kText))
                                      .Build();
         return Bytes(layout.bytes.begin(),
                      layout.bytes.begin() + static_cast<long>(layout.localHeaders[1] + 60));
       },
       {"first.txt"}},
  };
  return cases;
}

std::string NameOf(const TDirItem& item) { return Utf8FromUtf16(item.Name); }

void Prepare(TZipArchive& archive) {
  archive.SetPassword(kPassword);
  archive.OnPassword = [](TComponent*, const std::u16string&, std::string&, bool& skip) {
    skip = true;
  };
}

// Each item decoded alone into memory.
std::set<std::string> SoundWhenDecodedAlone(const Bytes& bytes) {
  ArchiveFixture fixture(bytes);
  TZipArchive& archive = fixture.Archive();
  Prepare(archive);
  const TZADirArray& items = archive.DirManager->Items();
  std::set<std::string> sound;
  for (int32_t i = 0; i < items.Count(); ++i) {
    BoundedMemoryStream output(1 << 20);
    try {
      archive.ExtractItemToStream(i, output);
    } catch (const EZAException&) {
      continue;
    }
    if (archive.ItemSkipped() || archive.OperationCancelled()) continue;
    EXPECT_EQ(SoundItemFault(items.ItemAt(i), output.Bytes()), "") << NameOf(items.ItemAt(i));
    sound.insert(NameOf(items.ItemAt(i)));
  }
  return sound;
}

// Every item through the item loop: tested, or extracted to disk and read
// back (a folder made of an item is no output).
std::set<std::string> SoundInTheItemLoop(const Bytes& bytes, TZAProcessOperation operation) {
  ArchiveFixture fixture(bytes);
  TZipArchive& archive = fixture.Archive();
  Prepare(archive);
  SoundItemsReported reported(archive);
  archive.BaseDir = Utf16FromUtf8(Utf8Path(fixture.Target()));
  archive.SelectByMask(u"*.*", kDefaultSearchAttr, u"");
  archive.ProcessSelectedItems(operation);
  const TZADirArray& items = archive.DirManager->Items();
  std::set<std::string> sound;
  for (const int32_t i : reported.Indexes()) {
    const TDirItem& item = items.ItemAt(i);
    if (operation == poExtract) {
      const fs::path target = fixture.TargetFile(NameOf(item));
      std::optional<Bytes> output;
      if (fs::is_regular_file(target)) output = ReadFileBytes(target);
      EXPECT_EQ(SoundItemFault(item, output), "") << NameOf(item);
    }
    sound.insert(NameOf(item));
  }
  return sound;
}

TEST(SoundItemsTest, EverySoundItemIsWhatItsRecordSays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = c.archive();
    EXPECT_EQ(SoundWhenDecodedAlone(bytes), c.sound);
    EXPECT_EQ(SoundInTheItemLoop(bytes, poTest), c.sound);
    EXPECT_EQ(SoundInTheItemLoop(bytes, poExtract), c.sound);
  }
}

// The property itself: each way an output can differ from its record.
TEST(SoundItemsTest, TheOracleCatchesEveryDifference) {
  const Bytes content = BytesOf(kText);
  TDirItem item;
  item.UncompressedSize = static_cast<uint32_t>(content.size());
  item.Crc32 = Crc32Of(content);
  Bytes shorter(content.begin(), content.end() - 1);
  Bytes altered = content;
  altered[0] ^= 1;
  EXPECT_EQ(SoundItemFault(item, content), "");
  EXPECT_NE(SoundItemFault(item, shorter), "");
  EXPECT_NE(SoundItemFault(item, altered), "");
  EXPECT_NE(SoundItemFault(item, std::nullopt), "");

  // An AE-2 item's code stands for its CRC-32; its size still counts.
  TDirItem ae2 = item;
  ae2.Flags = 0x1;
  ae2.Crc32 = 0;
  const Bytes field = AesField(3, 0, 2);
  ae2.ExtraFields.push_back(
      {kAesExtraFieldId, 7,
       std::make_shared<std::vector<uint8_t>>(field.begin() + 4, field.end())});
  EXPECT_EQ(SoundItemFault(ae2, altered), "");
  EXPECT_NE(SoundItemFault(ae2, shorter), "");

  TDirItem folder;
  EXPECT_EQ(SoundItemFault(folder, std::nullopt), "");
}

}  // namespace
}  // namespace za::test
