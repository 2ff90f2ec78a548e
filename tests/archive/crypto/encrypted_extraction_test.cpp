// Extraction of encrypted items: archives enciphered by other tools, and
// odd layouts built by the test writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/os/unicode.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/external_archivers.h"
#include "tests/support/item_encryption.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_archives.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ShellQuote;

// What one extraction did: the failures by native error, the password requests.
struct Outcome {
  std::vector<int32_t> failures;
  int passwordRequests = 0;
};

// Extracts everything; the password request answers from answers, then skips.
Outcome ExtractAll(TZipArchive& archive, const fs::path& target,
                   std::vector<std::string> answers = {}) {
  Outcome outcome;
  archive.BaseDir = Utf16FromUtf8(test::Utf8Path(target));
  archive.OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                     int32_t native, int32_t, const std::u16string&,
                                     TZAAction& action) {
    outcome.failures.push_back(native);
    action = fxaIgnore;
  };
  archive.OnPassword = [&](TComponent*, const std::u16string&, std::string& password, bool& skip) {
    const size_t asked = outcome.passwordRequests++;
    skip = asked >= answers.size();
    if (!skip) password = answers[asked];
  };
  archive.ExtractByMask(u"*.*", kDefaultSearchAttr, u"");
  return outcome;
}

Bytes Content(size_t size, unsigned seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * seed) >> 3);
  return bytes;
}

TEST(EncryptedToolArchivesTest, RightPasswordGivesWhatSevenZipGivesWrongOneWritesNothing) {
  const struct {
    const char* tool;
    std::string command;  // run in the source folder, writing ../x.zip
  } cases[] = {
      {"Info-ZIP", "zip -qr -P S3cret ../x.zip ."},
      {"7-Zip ZipCrypto", "7zz a -tzip -bso0 -bsp0 -mem=ZipCrypto -pS3cret ../x.zip ."},
      {"7-Zip AES-128", "7zz a -tzip -bso0 -bsp0 -mem=AES128 -pS3cret ../x.zip ."},
      {"7-Zip AES-192", "7zz a -tzip -bso0 -bsp0 -mem=AES192 -pS3cret ../x.zip ."},
      {"7-Zip AES-256", "7zz a -tzip -bso0 -bsp0 -mem=AES256 -pS3cret ../x.zip ."},
      {"bsdtar ZipCrypto",
       "bsdtar --options zip:encryption=zipcrypt --passphrase S3cret -a -cf ../x.zip ."},
      {"bsdtar AES-256",
       "bsdtar --options zip:encryption=aes256 --passphrase S3cret -a -cf ../x.zip ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    test::TempDir dir;
    const std::string key = std::string("encrypted/") + c.tool;
    const char* const names[] = {"small.txt", "sub/large.bin"};
#ifdef _WIN32
    // What 7-Zip extracted on the host is kept beside the archive.
    const fs::path zip = test::KeptToolArchive(key + ".zip");
    if (zip.empty()) GTEST_SKIP() << test::kNoKeptToolArchive;
    const auto sevenZipOutput = [&](const std::string& name) {
      const fs::path kept = test::KeptToolArchive(key + ".7z/" + name);
      return kept.empty() ? Bytes{} : test::ReadFileBytes(kept);
    };
#else
    fs::create_directories(dir / "source/sub");
    test::WriteFileBytes(dir / "source/small.txt", test::BytesOf("small\n"));
    test::WriteFileBytes(dir / "source/sub/large.bin", Content(1500000, 7));
    test::WriteFileBytes(dir / "source/empty", {});
    test::RunCommand("cd " + ShellQuote(test::Utf8Path(dir / "source")) + " && " + c.command);
    const fs::path zip = dir / "x.zip";
    test::RunCommand("7zz x -bso0 -bsp0 -pS3cret -o" + ShellQuote(test::Utf8Path(dir / "7z")) +
                     " " + ShellQuote(test::Utf8Path(zip)));
    test::KeepToolArchive(key + ".zip", zip);
    for (const char* name : names) test::KeepToolArchive(key + ".7z/" + name, dir / "7z" / name);
    const auto sevenZipOutput = [&](const std::string& name) {
      return test::ReadFileBytes(dir / "7z" / name);
    };
#endif

    for (const bool right : {true, false}) {
      TZipArchive archive;
      archive.FileName = Utf16FromUtf8(test::Utf8Path(zip));
      archive.Open();
      archive.SetPassword(right ? "S3cret" : "s3cret");
      const fs::path target = dir / (right ? "right" : "wrong");
      const Outcome outcome = ExtractAll(archive, target);
      for (const char* name : names) {
        if (right) {
          EXPECT_EQ(test::ReadFileBytes(target / name), sevenZipOutput(name)) << name;
        } else {
          // A wrong password is asked for again (and skipped here), or, when
          // it passes the one-byte check by chance, the item fails its checks.
          EXPECT_FALSE(fs::exists(target / name)) << name;
        }
      }
      if (right) {
        EXPECT_TRUE(outcome.failures.empty());
      }
      for (int32_t native : outcome.failures) EXPECT_EQ(native, neEntryDataInvalid);
      EXPECT_EQ(outcome.passwordRequests > 0, !right);
    }
  }
}

// An AES-256 item of content with the given password, as the writer lays it out.
test::ZipEntry AesEntry(const std::string& name, const Bytes& content, const std::string& password,
                        uint8_t keyStrength = 3, uint16_t vendorVersion = 2) {
  test::ZipEntry entry;
  entry.name = name;
  entry.data = test::EncryptAes(256, password, content);
  entry.method = 99;
  entry.flags = 0x1;
  entry.versionNeeded = 51;
  entry.uncompressedSize = static_cast<uint32_t>(content.size());
  entry.crc32 = vendorVersion == 1 ? test::Crc32Of(content) : 0;
  entry.localExtra = entry.centralExtra = test::AesField(keyStrength, 0, vendorVersion);
  return entry;
}

TEST(EncryptedLayoutsTest, OneAnswerOpensItemsWithDifferentSalts) {
  const Bytes a = Content(5000, 3), b = Content(7000, 5);
  test::ArchiveFixture fixture(
      test::ZipWriter().Add(AesEntry("a.bin", a, "pw")).Add(AesEntry("b.bin", b, "pw")));
  const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target(), {"pw"});
  EXPECT_EQ(outcome.passwordRequests, 1);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("a.bin")), a);
  EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("b.bin")), b);
  EXPECT_EQ(fixture.Archive().Password(), "pw");
}

// Answering a password the item refused already fails that item as one with
// a wrong password, once, and writes nothing; the next item is asked anew.
TEST(EncryptedLayoutsTest, ARefusedPasswordAnsweredAgainFailsTheItem) {
  const Bytes a = Content(5000, 3), b = Content(7000, 5);
  test::ArchiveFixture fixture(
      test::ZipWriter().Add(AesEntry("a.bin", a, "pw")).Add(AesEntry("b.bin", b, "pw")));
  const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target(), {"no", "no", "pw"});
  EXPECT_EQ(outcome.passwordRequests, 3);
  EXPECT_EQ(outcome.failures, std::vector<int32_t>{neEntryDataInvalid});
  EXPECT_FALSE(fs::exists(fixture.TargetFile("a.bin")));
  EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("b.bin")), b);
}

TEST(EncryptedLayoutsTest, TamperedCodeFailsUnlessCorruptedFilesAreKept) {
  const Bytes content = Content(3000, 11);
  test::ZipEntry entry = AesEntry("a.bin", content, "pw");
  entry.data.back() ^= 0x01;
  for (const bool keep : {false, true}) {
    test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
    fixture.Archive().SetPassword("pw");
    fixture.Archive().ExtractCorruptedFiles = keep;
    const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target());
    if (keep) {
      EXPECT_TRUE(outcome.failures.empty());
      EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("a.bin")), content);
    } else {
      EXPECT_EQ(outcome.failures, std::vector<int32_t>{neEntryDataInvalid});
      EXPECT_FALSE(fs::exists(fixture.TargetFile("a.bin")));
    }
  }
}

// AE-2 items store no CRC-32: the authentication code alone proves them.
// AE-1 items store one, and it is compared as well.
TEST(EncryptedLayoutsTest, AuthenticationAndTheCrcWhereAe1StoresOne) {
  const Bytes content = Content(3000, 13);
  const struct {
    const char* what;
    uint16_t vendorVersion;
    std::optional<uint32_t> crc;
    bool passes;
  } cases[] = {
      {"AE-2, CRC-32 zero", 2, 0, true},
      {"AE-2, any CRC-32", 2, 0xDEADBEEF, true},
      {"AE-1, right CRC-32", 1, std::nullopt, true},
      {"AE-1, wrong CRC-32", 1, 0xDEADBEEF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ZipEntry entry = AesEntry("ae.bin", content, "pw", 3, c.vendorVersion);
    if (c.crc) entry.crc32 = c.crc;
    test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
    fixture.Archive().SetPassword("pw");
    const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target(), {});
    EXPECT_EQ(outcome.failures.empty(), c.passes);
    EXPECT_EQ(fs::exists(fixture.TargetFile("ae.bin")), c.passes);
  }
}

TEST(EncryptedLayoutsTest, OddAesFieldsNeverGiveData) {
  const Bytes content = Content(3000, 17);
  const struct {
    const char* what;
    uint8_t keyStrength;
    bool encrypted;
  } cases[] = {
      // An unknown key strength leaves the item traditional: no password fits its data.
      {"key strength 0", 0, true},
      {"key strength 4", 4, true},
      // An AES field on an unencrypted item: its data is read as it is and
      // the ten bytes after it fail as an authentication code.
      {"not encrypted", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ZipEntry entry = AesEntry("x.bin", content, "pw", c.keyStrength);
    if (!c.encrypted) entry.flags = 0;
    test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
    fixture.Archive().SetPassword("pw");
    const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target());
    EXPECT_FALSE(fs::exists(fixture.TargetFile("x.bin")));
    for (int32_t native : outcome.failures) EXPECT_EQ(native, neEntryDataInvalid);
    // The item either asks for another password or fails. The salt is random,
    // and as one header in 256 it passes the traditional check byte: the item
    // then asks again and fails as well.
    EXPECT_LE(outcome.failures.size(), 1u);
    EXPECT_GE(outcome.failures.size() + (outcome.passwordRequests > 0 ? 1 : 0), 1u);
  }
}

// A stored traditional item of content enciphered with "right" whose header
// the empty password passes as well.
test::ZipEntry ItemTheEmptyPasswordPasses(const Bytes& content) {
  const uint32_t crc = test::Crc32Of(content);
  test::ZipEntry entry;
  entry.name = "t.txt";
  entry.flags = 0x1;
  entry.crc32 = crc;
  entry.uncompressedSize = static_cast<uint32_t>(content.size());
  entry.data =
      test::EncryptTraditionalPassing("right", "", static_cast<uint8_t>(crc >> 24), content);
  return entry;
}

// The empty password, tried first, passes the one-byte check and deciphers
// garbage: the item's CRC-32 fails, and the password is asked for again
// instead of the failure being final.
TEST(EncryptedLayoutsTest, APasswordThatPassedTheCheckByteButFailsTheDataIsAskedForAgain) {
  const Bytes content = test::BytesOf("update data");
  const test::ZipEntry entry = ItemTheEmptyPasswordPasses(content);
  const struct {
    const char* what;
    std::vector<std::string> answers;
    std::vector<int32_t> failures;
  } cases[] = {
      {"the right password is answered", {"right"}, {}},
      // Nothing new to try: the data fails its checks as before.
      {"the same password is answered", {""}, {neEntryDataInvalid}},
      {"the request is cancelled", {}, {neEntryDataInvalid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
    const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target(), c.answers);
    EXPECT_EQ(outcome.passwordRequests, 1);
    EXPECT_EQ(outcome.failures, c.failures);
    if (c.failures.empty()) {
      EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("t.txt")), content);
    } else {
      EXPECT_FALSE(fs::exists(fixture.TargetFile("t.txt")));
    }
  }
}

TEST(EncryptedLayoutsTest, TraditionalItemWithDescriptorChecksTheTime) {
  const Bytes content = test::BytesOf("traditional with a descriptor");
  test::ZipEntry entry;
  entry.name = "t.txt";
  entry.modTime = 0x7A31;
  entry.crc32 = test::Crc32Of(content);
  entry.data = test::EncryptTraditional("pw", 0x7A, content);
  entry.flags = 0x1;
  entry.dataDescriptor = true;
  entry.uncompressedSize = static_cast<uint32_t>(content.size());
  test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
  fixture.Archive().SetPassword("pw");
  const Outcome outcome = ExtractAll(fixture.Archive(), fixture.Target());
  EXPECT_EQ(outcome.passwordRequests, 0);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("t.txt")), content);
}

}  // namespace
}  // namespace za
