// Decoding item names: the Unicode fields, the UTF-8 flag, the code pages.
#include "archive/format/item_name.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "archive/format/extra_fields.h"
#include "archive/format/zip_records.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

// Decodes a name without any archive: a bare TDirItem gets only the flag word and whatever
// ReadExtraFields takes from the extra bytes, then DecodeItemName picks the source of the name.
std::u16string Decode(const std::string& bytes, uint16_t flags, const Bytes& extra, bool oem) {
  TDirItem item;
  item.Flags = flags;
  // The extra fields must be read into the item before decoding, since a valid Unicode name field
  // or Info-ZIP field overrides the name bytes.
  ReadExtraFields(extra.data(), extra.size(), item);
  return DecodeItemName(bytes, item, oem);
}

// Takes the first buffer by value, so appending returns a new area and leaves the caller's Bytes
// untouched; used to put two extra fields into one area.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bit 0x800 of flags is the UTF-8 flag; oem chooses the OEM or the ANSI code page for names
// without it.
struct NameCase {
  const char* what;
  std::string bytes;
  uint16_t flags;
  Bytes extra;
  bool oem;
  std::u16string expected;
};

// The cases show the order: the Unicode name field, then an Info-ZIP field, then the UTF-8 flag,
// then the code page. A field with another signature, a count longer than its data, or a CRC that
// does not match is ignored.
TEST(ItemNameTest, PrecedenceOfTheNameSources) {
  const std::string cp850 = "\x85\x8A\x80.txt";   // àèÇ in CP850
  const std::string cp1252 = "\xE0\xE8\xC7.txt";  // àèÇ in CP1252
  const std::string utf8 = "\xC3\xA0\xC3\xA8\xC3\x87.txt";
  // An Info-ZIP field counts only when its stored CRC equals this one, taken over the raw name
  // bytes; crc850 ^ 1 shows the fallback to the code page.
  const uint32_t crc850 = Crc32Of(BytesOf(cp850));
  const NameCase cases[] = {
      {"OEM bytes", cp850, 0, {}, true, u"àèÇ.txt"},
      {"ANSI bytes", cp1252, 0, {}, false, u"àèÇ.txt"},
      {"OEM bytes read as ANSI", cp850, 0, {}, false, u"…Š€.txt"},
      {"UTF-8 flag", utf8, 0x800, {}, true, u"àèÇ.txt"},
      {"UTF-8 flag, OEM off", utf8, 0x800, {}, false, u"àèÇ.txt"},
      {"Unicode name field wins over OEM", cp850, 0, UnicodeNameField(u"Ωmega.txt"), true,
       u"Ωmega.txt"},
      {"Unicode name field wins over ANSI", cp850, 0, UnicodeNameField(u"Ωmega.txt"), false,
       u"Ωmega.txt"},
      {"Unicode name field wins over the UTF-8 flag", utf8, 0x800, UnicodeNameField(u"Ω"), true,
       u"Ω"},
      {"Unicode name field wins over the Info-ZIP field", cp850, 0,
       Concat(InfoZipUnicodePathField(crc850, "\xE2\x82\xAC"), UnicodeNameField(u"Ω")), true, u"Ω"},
      {"Info-ZIP field with the name's CRC", cp850, 0,
       InfoZipUnicodePathField(crc850, "\xE2\x82\xAC.txt"), true, u"€.txt"},
      {"Info-ZIP field wins over the UTF-8 flag", cp850, 0x800,
       InfoZipUnicodePathField(crc850, "x\xE2\x82\xAC"), true, u"x€"},
      {"Info-ZIP field of another name", cp850, 0,
       InfoZipUnicodePathField(crc850 ^ 1, "\xE2\x82\xAC.txt"), true, u"àèÇ.txt"},
      {"Unicode name field with another signature", cp850, 0,
       ExtraField(kUnicodeNameFieldId, BytesOf("NUCY\x01\x00\x00\x00"
                                               "A\x00")),
       true, u"àèÇ.txt"},
      {"Unicode name field shorter than its count", cp850, 0,
       ExtraField(kUnicodeNameFieldId, BytesOf(std::string("NUCX\x09\x00\x00\x00", 8) + "A")), true,
       u"àèÇ.txt"},
      {"zero byte ends the name", std::string("abc\0def", 7), 0, {}, true, u"abc"},
      {"OEM box drawing becomes its ANSI stand-in", "\xC4\xB0", 0, {}, true, u"-?"},
  };
  // The streamed label names the failing case.
  for (const NameCase& c : cases)
    EXPECT_EQ(Decode(c.bytes, c.flags, c.extra, c.oem), c.expected) << c.what;
}

// With OEMFileNames off, the byte is kept as the UTF-16 unit of the same value rather than decoded
// through the OEM page.
TEST(ItemNameTest, OemFileNamesOptionChoosesTheCodePageWhenOpening) {
  ZipEntry entry = StoredEntry(
      "\x81"
      "ber.txt",
      "x");  // ü in CP850
  for (const bool oem : {true, false}) {
    TempDir dir;
    WriteFileBytes(dir / "n.zip", ZipWriter().Add(entry).Build().bytes);
    TZipArchive archive;
    // Set before Open, because the names are decoded while the directory is read.
    archive.Options.OEMFileNames = oem;
    archive.FileName = U16(Utf8Path(dir / "n.zip"));
    archive.Open();
    EXPECT_EQ(NamesOf(archive)[0], oem ? u"über.txt"
                                       : u"\x81"
                                         u"ber.txt");
  }
}

}  // namespace
}  // namespace za::test
