// The vendor's signing script against archives the tests write: what it
// binds is what the archive holds, byte for byte, and an archive whose items
// it cannot describe gets the manifest of the whole archive alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"
#include "updater/verify/file_digest.h"
#include "updater/verify/release_manifest.h"
#include "updater/verify/release_signature.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using za::test::Bytes;
using za::test::ReadFileText;
using za::test::ShellQuote;
using za::test::TempDir;
using za::test::ZipEntry;

class SignRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    run("openssl genpkey -algorithm ed25519 -out vendor.pem");
    run("openssl pkey -in vendor.pem -pubout -out vendor.pub.pem");
  }

  void run(const std::string& command) {
    za::test::RunCommand("cd " + ShellQuote(folder.Path().string()) + " && " + command);
  }

  // Writes `archive` as aggiorna.zip, signs it, and answers its manifest
  // once its signature verified.
  ReleaseManifest signedManifest(const Bytes& archive, const std::string& options = "") {
    writeArchive(archive);
    run(std::string(TERVANE_SIGN_RELEASE) + " " + options + " aggiorna.zip 1.0.1 vendor.pem");
    const std::string text = ReadFileText(folder / "aggiorna.manifest");
    EXPECT_TRUE(VerifySignature(text, ReadFileText(folder / "aggiorna.manifest.sig"),
                                ReadFileText(folder / "vendor.pub.pem")));
    Result<ReleaseManifest> manifest = parseManifest(text);
    EXPECT_TRUE(manifest) << manifest.reason();
    return manifest ? manifest.value() : ReleaseManifest{};
  }

  void writeArchive(const Bytes& archive) {
    std::ofstream out(folder / "aggiorna.zip", std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.data()),
              static_cast<std::streamsize>(archive.size()));
  }

  TempDir folder;
};

// Every kind of item the reader installs: stored, deflated, with a data
// descriptor, in Zip64 form, a folder, names in the OEM code page and in
// UTF-8, with spaces and '=', behind bytes in front of the archive.
TEST_F(SignRelease, BindsTheDirectoryAndEveryItemAsStored) {
  const std::string text(20000, 'n');
  struct Item {
    ZipEntry entry;
    std::string content;
  };
  std::vector<Item> items = {
      {za::test::StoredEntry("tervane.exe", "tervane 1.0.1\n"), "tervane 1.0.1\n"},
      {za::test::DeflatedEntry("doc/note finali=1.txt", text), text},
      {za::test::FolderEntry("doc/"), ""},
      {za::test::StoredEntry("caf\x82.txt", "oem"), "oem"},
      {za::test::StoredEntry("pi\xc3\xb9.txt", "utf-8"), "utf-8"},
      {za::test::DeflatedEntry("descritto.txt", text + "d"), text + "d"},
      {za::test::StoredEntry("grande.dat", "zip64"), "zip64"},
  };
  items[4].entry.flags = 0x800;
  items[5].entry.dataDescriptor = true;
  items[6].entry.zip64 = true;
  za::test::ZipWriter writer;
  writer.Prefix(Bytes(100, 'p'), true).Comment("commento");
  for (const Item& item : items) writer.Add(item.entry);
  const za::test::ZipLayout layout = writer.Build();

  const ReleaseManifest manifest = signedManifest(layout.bytes);
  ASSERT_TRUE(manifest.bindsItems());
  const std::string archive(layout.bytes.begin(), layout.bytes.end());
  EXPECT_EQ(manifest.size, static_cast<int64_t>(archive.size()));
  EXPECT_EQ(manifest.sha256, Sha256OfText(archive));
  EXPECT_EQ(manifest.directoryOffset, static_cast<int64_t>(layout.centralDirStart));
  EXPECT_EQ(manifest.directorySha256, Sha256OfText(archive.substr(layout.centralDirStart)));
  const Result<std::vector<ManifestItem>> listed =
      parseItemList(manifest, ReadFileText(folder / "aggiorna.items"));
  ASSERT_TRUE(listed) << listed.reason();
  ASSERT_EQ(listed.value().size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].entry.name);
    EXPECT_EQ(listed.value()[i].name, items[i].entry.name);
    EXPECT_EQ(listed.value()[i].size, static_cast<int64_t>(items[i].content.size()));
    EXPECT_EQ(listed.value()[i].sha256, Sha256OfText(items[i].content));
  }
}

// An item the script cannot read (enciphered), a stored CRC that does not
// fit, or the vendor's choice: the five lines alone, and no item list left
// from an earlier signing.
TEST_F(SignRelease, WithoutItemsTheManifestBindsTheWholeArchiveAlone) {
  ZipEntry enciphered = za::test::StoredEntry("segreto.txt", "xxxxxxxxxxxxxxxxxxxxxxxxx");
  enciphered.flags = 1;
  ZipEntry wrongCrc = za::test::StoredEntry("rotto.txt", "abc");
  wrongCrc.crc32 = 1;
  const Bytes plain = za::test::ZipWriter().Add(za::test::StoredEntry("a.txt", "a")).Build().bytes;
  const struct {
    const char* why;
    Bytes archive;
    std::string options;
  } cases[] = {
      {"enciphered", za::test::ZipWriter().Add(enciphered).Build().bytes, ""},
      {"wrong CRC", za::test::ZipWriter().Add(wrongCrc).Build().bytes, ""},
      {"asked for", plain, "--without-items"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    signedManifest(plain);
    ASSERT_TRUE(fs::exists(folder / "aggiorna.items"));
    const ReleaseManifest manifest = signedManifest(c.archive, c.options);
    EXPECT_FALSE(manifest.bindsItems());
    EXPECT_EQ(manifest.size, static_cast<int64_t>(c.archive.size()));
    EXPECT_FALSE(fs::exists(folder / "aggiorna.items"));
  }
}

}  // namespace
}  // namespace tervane
