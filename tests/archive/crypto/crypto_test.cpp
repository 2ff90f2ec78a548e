#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/crypto/aes_crypto_transform.h"
#include "archive/crypto/traditional_cipher.h"
#include "archive/stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_archives.h"

namespace za {
namespace {

using test::TempDir;

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

// The first item of an archive written by another tool: its local header
// fields and packed bytes, as the tool wrote them.
struct FirstItem {
  uint16_t flags, modTime;
  uint32_t crc;
  std::vector<uint8_t> packed;
};

FirstItem ReadFirstItem(const std::vector<uint8_t>& zip, size_t packedSize) {
  const size_t data = 30 + Le(zip, 26, 2) + Le(zip, 28, 2);
  return {static_cast<uint16_t>(Le(zip, 6, 2)), static_cast<uint16_t>(Le(zip, 10, 2)),
          Le(zip, 14, 4),
          std::vector<uint8_t>(zip.begin() + data, zip.begin() + data + packedSize)};
}

std::vector<uint8_t> SampleContent() {
  std::vector<uint8_t> content(70000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 31 + i / 7);
  return content;
}

// Makes an archive of one stored file with a command line tool; answers the
// archive's bytes. A Windows run takes the copy kept under key instead, and
// answers nothing when there is none.
std::vector<uint8_t> MakeArchive(const TempDir& dir, const std::string& key,
                                 const std::string& command) {
#ifdef _WIN32
  (void)dir;
  (void)command;
  const std::filesystem::path kept = test::KeptToolArchive(key);
  return kept.empty() ? std::vector<uint8_t>{} : test::ReadFileBytes(kept);
#else
  test::WriteFileBytes(dir / "data.bin", SampleContent());
  const std::string line =
      "cd '" + test::Utf8Path(dir.Path()) + "' && " + command + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(line.c_str()), 0) << command;
  test::KeepToolArchive(key, dir / "x.zip");
  return test::ReadFileBytes(dir / "x.zip");
#endif
}

TEST(AESCryptoTransformTest, DecipherAndAuthenticateWhatSevenZipWrote) {
  for (int bits : {128, 192, 256}) {
    SCOPED_TRACE(bits);
    TempDir dir;
    const auto zip = MakeArchive(
        dir, "crypto/aes" + std::to_string(bits) + ".zip",
        "7zz a -tzip -mx0 -mem=AES" + std::to_string(bits) + " -pS3cret x.zip data.bin");
    if (zip.empty()) GTEST_SKIP() << test::kNoKeptToolArchive;
    const std::vector<uint8_t> content = SampleContent();
    TAESCryptoTransform probe(bits);
    const size_t overhead = probe.HeaderLength() + probe.CodeLength();
    FirstItem item = ReadFirstItem(zip, content.size() + overhead);

    TAESCryptoTransform aes(bits);
    aes.AssignPassword("S3cret");
    TMemoryStream packed(item.packed);
    aes.ReadHeader(packed);
    EXPECT_FALSE(aes.VerifyPassword("wrong"));
    ASSERT_TRUE(aes.VerifyPassword("S3cret"));

    // Deciphered in uneven chunks: the key stream carries over between them.
    std::vector<uint8_t> data(item.packed.begin() + probe.HeaderLength(),
                              item.packed.end() - probe.CodeLength());
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 5)
      aes.DecryptBuffer(data.data() + at, std::min(step, data.size() - at));
    EXPECT_EQ(data, content);
    packed.Seek(static_cast<int64_t>(item.packed.size() - probe.CodeLength()));
    aes.ReadCode(packed);
    EXPECT_TRUE(aes.VerifyCode());
  }
}

TEST(AESCryptoTransformTest, AlteredDataOrCodeFailsAuthentication) {
  TAESCryptoTransform writer(256);
  writer.AssignPassword("pw");
  std::vector<uint8_t> data = SampleContent();
  writer.EncryptBuffer(data.data(), data.size());
  std::vector<uint8_t> archive = writer.GetHeader();
  archive.insert(archive.end(), data.begin(), data.end());
  const std::vector<uint8_t> code = writer.FinishCode();
  archive.insert(archive.end(), code.begin(), code.end());

  enum class Damage { None, DataByte, CodeByte };
  for (Damage damage : {Damage::None, Damage::DataByte, Damage::CodeByte}) {
    std::vector<uint8_t> bytes = archive;
    if (damage == Damage::DataByte) bytes[writer.HeaderLength() + 100] ^= 1;
    if (damage == Damage::CodeByte) bytes.back() ^= 0x80;
    TAESCryptoTransform reader(256);
    reader.AssignPassword("pw");
    TMemoryStream stream(bytes);
    reader.ReadHeader(stream);
    ASSERT_TRUE(reader.VerifyPassword("pw"));
    std::vector<uint8_t> body(bytes.begin() + reader.HeaderLength(), bytes.end() - 10);
    reader.DecryptBuffer(body.data(), body.size());
    stream.Seek(static_cast<int64_t>(bytes.size() - 10));
    reader.ReadCode(stream);
    EXPECT_EQ(reader.VerifyCode(), damage == Damage::None) << static_cast<int>(damage);
  }
}

TEST(TraditionalCipherTest, DeciphersWhatInfoZipAndSevenZipWrote) {
  const struct {
    const char* key;
    const char* command;
  } tools[] = {
      {"crypto/zipcrypto-infozip.zip", "zip -q -0 -P S3cret x.zip data.bin"},
      {"crypto/zipcrypto-7zip.zip", "7zz a -tzip -mx0 -mem=ZipCrypto -pS3cret x.zip data.bin"},
  };
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.command);
    TempDir dir;
    const auto zip = MakeArchive(dir, tool.key, tool.command);
    if (zip.empty()) GTEST_SKIP() << test::kNoKeptToolArchive;
    const std::vector<uint8_t> content = SampleContent();
    FirstItem item = ReadFirstItem(zip, content.size() + TTraditionalCipher::kHeaderLength);
    const uint8_t check = (item.flags & 0x8) != 0 ? static_cast<uint8_t>(item.modTime >> 8)
                                                  : static_cast<uint8_t>(item.crc >> 24);
    EXPECT_FALSE(TTraditionalCipher("s3cret").CheckHeader(item.packed.data(), check) &&
                 TTraditionalCipher("S3CRET").CheckHeader(item.packed.data(), check));

    TTraditionalCipher cipher("S3cret");
    ASSERT_TRUE(cipher.CheckHeader(item.packed.data(), check));
    std::vector<uint8_t> data(item.packed.begin() + TTraditionalCipher::kHeaderLength,
                              item.packed.end());
    cipher.Decrypt(data.data(), 1000);
    cipher.Decrypt(data.data() + 1000, data.size() - 1000);
    EXPECT_EQ(data, content);
  }
}

}  // namespace
}  // namespace za
