// Writes the seed archives that only the test writer can make: layouts that
// no archiver produces but a hostile file may hold, so that the fuzzers start
// next to the reader's odd paths.
//   writer_seeds DIR
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/seed_passwords.h"
#include "tests/support/item_encryption.h"
#include "tests/support/zip_writer.h"

namespace {

using za::test::Bytes;
using za::test::ZipEntry;
using za::test::ZipWriter;

// The plain text every seed item carries, so a correct decode is easy to recognise.
const std::string kText = "the quick brown fox jumps over the lazy dog\n";

// Builds a method-99 encrypted item. The key size and the strength byte are passed separately, and
// the calls pair 128, 192 and 256 with 1, 2 and 3. With vendor 1 the CRC-32 of the plain text is
// stored. With any other vendor it is 0, as AE-2 items keep it.
ZipEntry AesEntry(const std::string& name, int keyBits, uint8_t strength, uint16_t vendor,
                  const std::string& password, bool deflated) {
  const Bytes plain = za::test::BytesOf(kText);
  ZipEntry entry;
  entry.name = name;
  entry.data = za::test::EncryptAes(keyBits, password, deflated ? za::test::Deflate(plain) : plain);
  entry.method = 99;
  entry.flags = 0x1;
  entry.versionNeeded = 51;
  entry.crc32 = vendor == 1 ? za::test::Crc32Of(plain) : 0;
  entry.uncompressedSize = static_cast<uint32_t>(plain.size());
  // The extra field records the real method, 8 when deflated and 0 when stored, and is written in
  // both the local and the central header.
  const Bytes field = za::test::AesField(strength, deflated ? 8 : 0, vendor);
  entry.localExtra = field;
  entry.centralExtra = field;
  return entry;
}

// Traditional encryption of an already deflated entry. The check byte is the CRC's top byte, or
// the high byte of the modification time when a data descriptor follows.
ZipEntry TraditionalEntry(const std::string& name, bool descriptor) {
  ZipEntry entry = za::test::DeflatedEntry(name, kText);
  const uint32_t crc = za::test::Crc32Of(za::test::BytesOf(kText));
  const uint8_t check =
      descriptor ? static_cast<uint8_t>(entry.modTime >> 8) : static_cast<uint8_t>(crc >> 24);
  entry.data = za::test::EncryptTraditional(kSeedPassword, check, entry.data);
  entry.flags |= 0x1;
  entry.crc32 = crc;
  entry.uncompressedSize = static_cast<uint32_t>(kText.size());
  entry.dataDescriptor = descriptor;
  return entry;
}

// Each pair is a file name and the whole archive bytes written to it.
std::vector<std::pair<std::string, Bytes>> Seeds() {
  using za::test::DeflatedEntry;
  using za::test::StoredEntry;
  std::vector<std::pair<std::string, Bytes>> seeds;
  auto add = [&](const std::string& name, const ZipWriter& writer) {
    seeds.emplace_back(name, writer.Build().bytes);
  };

  // The third item uses the second password, so only the answer to a password request can open it.
  add("writer-aes-kinds.zip",
      ZipWriter()
          .Add(AesEntry("aes128.txt", 128, 1, 2, kSeedPassword, true))
          .Add(AesEntry("aes192-stored.txt", 192, 2, 1, kSeedPassword, false))
          .Add(AesEntry("aes256-other.txt", 256, 3, 2, kSecondSeedPassword, true)));
  add("writer-traditional.zip", ZipWriter()
                                    .Add(TraditionalEntry("crc-check.txt", false))
                                    .Add(TraditionalEntry("time-check.txt", true)));

  ZipEntry zip64 = DeflatedEntry("zip64.txt", kText);
  zip64.zip64 = true;
  ZipEntry descriptor = DeflatedEntry("descriptor.txt", kText);
  descriptor.dataDescriptor = true;
  ZipEntry bare = StoredEntry("bare-descriptor.txt", kText);
  bare.dataDescriptor = true;
  // A descriptor written without its leading signature.
  bare.descriptorSignature = false;
  add("writer-zip64-descriptors.zip",
      ZipWriter().Add(zip64).Add(descriptor).Add(bare).Zip64Records());

  ZipEntry named = StoredEntry("ascii-name.txt", kText);
  named.centralExtra = za::test::UnicodeNameField(u"nome-unicode-\u00e8.txt");
  // The raw name byte sits outside UTF-8. The Info-ZIP field's CRC is taken over those raw name
  // bytes, and it supplies the UTF-8 form of the name.
  ZipEntry infoZip = StoredEntry("caff\x8a.txt", kText);
  infoZip.centralExtra = za::test::InfoZipUnicodePathField(
      za::test::Crc32Of(za::test::BytesOf(infoZip.name)), "caff\xc3\xa8.txt");
  ZipEntry utf8 = StoredEntry("perch\xc3\xa9.txt", kText);
  // General-purpose bit 11 marks the name as UTF-8.
  utf8.flags = 0x800;
  add("writer-names.zip", ZipWriter().Add(named).Add(infoZip).Add(utf8).Comment("commento"));

  add("writer-prefix-unadjusted.zip", ZipWriter()
                                          .Prefix(Bytes(300, 0x4d), false)
                                          .Add(DeflatedEntry("a.txt", kText))
                                          .Add(za::test::FolderEntry("cartella/")));

  ZipEntry trailing = DeflatedEntry("trailing.txt", kText);
  // Five bytes left after the end of the deflate stream, still inside the packed size.
  trailing.data.insert(trailing.data.end(), {1, 2, 3, 4, 5});
  ZipEntry deflate64 = StoredEntry("deflate64.txt", kText);
  // Stored bytes labelled as method 9, Deflate64.
  deflate64.method = 9;
  add("writer-odd-data.zip", ZipWriter().Add(trailing).Add(deflate64));

  // A version needed no standard archive uses, sound and with a flipped byte.
  ZipEntry highVersion = DeflatedEntry("high-version.txt", kText);
  highVersion.versionNeeded = 0x4114;
  ZipEntry flipped = StoredEntry("high-version-flipped.txt", kText);
  flipped.versionNeeded = 0x4114;
  // The CRC-32 is taken before byte 5 is flipped, so the item's data no longer matches its stored
  // CRC.
  flipped.crc32 = za::test::Crc32Of(flipped.data);
  flipped.data[5] ^= 0x20;
  ZipEntry highAes = AesEntry("high-version-aes.txt", 256, 3, 2, kSeedPassword, true);
  highAes.versionNeeded = 0x4114;
  add("writer-high-version.zip", ZipWriter().Add(highVersion).Add(flipped).Add(highAes));

  // Folder signs against data: the folder attribute on an item with data;
  // a file made on Unix with the folder attribute beside its regular-file
  // mode; a folder deflated into two bytes of nothing.
  ZipEntry folderWithData = StoredEntry("app/new.bin", kText);
  folderWithData.externalAttributes = za::faDirectory;
  ZipEntry unixFile = DeflatedEntry("unix-file.txt", kText);
  unixFile.versionMadeBy = za::test::kMadeOnUnix;
  // A regular-file mode, 0100755, in the Unix half of the attributes, alongside the folder
  // attribute.
  unixFile.externalAttributes = za::test::UnixExternalAttributes(0100755, za::faDirectory);
  ZipEntry deflatedFolder = DeflatedEntry("deflated-folder/", "");
  deflatedFolder.externalAttributes = za::faDirectory;
  add("writer-folder-signs.zip", ZipWriter().Add(folderWithData).Add(unixFile).Add(deflatedFolder));
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: writer_seeds DIR\n");
    return 64;
  }
  for (const auto& [name, bytes] : Seeds()) {
    // Each file goes into DIR under its seed name. DIR must already exist.
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The stream state after write also covers a failure to open the file.
    if (!file) {
      std::fprintf(stderr, "writer_seeds: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
