#include "archive/crypto/item_decryption.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/component_hosts.h"
#include "archive/crypto/encryption_recognition.h"
#include "archive/errors.h"
#include "archive/format/zip_records.h"
#include "tests/support/item_encryption.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

// The data of an AES extra field, without its 4-byte field header.
std::shared_ptr<std::vector<uint8_t>> AesFieldData(uint8_t keyStrength, uint16_t method) {
  const test::Bytes field = test::AesField(keyStrength, method);
  return std::make_shared<std::vector<uint8_t>>(field.begin() + 4, field.end());
}

const std::vector<uint8_t> kPlain = {'u', 'p', 'd', 'a', 't', 'e', ' ', 'd', 'a', 't', 'a'};

TDirItem EncryptedItem(TZACryptoAlgorithm algorithm) {
  TDirItem item;
  item.Name = u"bin/tervane.exe";
  item.Flags = 0x1;
  item.VersionNeeded = 20;
  item.Method = algorithm == caPkzipClassic ? 0 : 99;
  if (algorithm != caPkzipClassic) {
    item.ExtraFields.push_back({kAesExtraFieldId, 7, AesFieldData(algorithm, 0)});
  }
  RecognizeEncryption(item);
  return item;
}

// Answers the password request from a script of answers, then skips.
struct ScriptedPasswords {
  explicit ScriptedPasswords(std::vector<std::pair<std::string, bool>> script)
      : answers(std::move(script)) {}
  std::vector<std::pair<std::string, bool>> answers;  // password, skip
  std::vector<std::u16string> askedFor;
  void Install(TZipArchive& archive) {
    archive.OnPassword = [this](TComponent*, const std::u16string& name, std::string& password,
                                bool& skip) {
      askedFor.push_back(name);
      if (askedFor.size() > answers.size()) {
        skip = true;
        return;
      }
      password = answers[askedFor.size() - 1].first;
      skip = answers[askedFor.size() - 1].second;
    };
  }
};

// Runs the password check and deciphers the rest; answers the plain data, or
// nothing when the password check failed. skipped receives whether the item
// was skipped.
std::optional<std::vector<uint8_t>> Decrypt(TZipArchive& archive, const TDirItem& item,
                                            const std::vector<uint8_t>& packed,
                                            const TLocalCheckFields& local = {},
                                            bool* skipped = nullptr) {
  TMemoryStream stream(packed);
  TComponentPasswordSource passwords(archive);
  TItemDecryption decryption(passwords, item);
  int64_t packedSize = static_cast<int64_t>(packed.size());
  const bool fits = decryption.CheckPassword(stream, local, packedSize);
  if (skipped) *skipped = decryption.Skipped();
  if (!fits) return std::nullopt;
  std::vector<uint8_t> data(static_cast<size_t>(packedSize));
  stream.ReadBuffer(data.data(), packedSize);
  decryption.DecryptChunk(data.data(), data.size());
  if (decryption.Authenticated()) {
    EXPECT_TRUE(decryption.Authenticate(stream));
  }
  return data;
}

TEST(ItemDecryptionTest, WrongPasswordsAreAskedForAgainUntilOneFits) {
  for (TZACryptoAlgorithm algorithm : {caPkzipClassic, caAES_128, caAES_192, caAES_256}) {
    SCOPED_TRACE(static_cast<int>(algorithm));
    const TDirItem item = EncryptedItem(algorithm);
    const std::vector<uint8_t> packed =
        algorithm == caPkzipClassic ? test::EncryptTraditional("right", 0xAB, kPlain)
                                    : test::EncryptAes(128 + 64 * (algorithm - 1), "right", kPlain);
    TZipArchive archive;
    archive.SetPassword("first");
    ScriptedPasswords script{{{"wrong", false}, {"other", false}, {"right", false}}};
    script.Install(archive);
    bool skipped = true;
    EXPECT_EQ(Decrypt(archive, item, packed, {0, 0, 0xAB000000u}, &skipped), kPlain);
    EXPECT_EQ(script.askedFor.size(), 3u);
    EXPECT_EQ(script.askedFor.front(), u"bin/tervane.exe");
    EXPECT_EQ(archive.Password(), "right");
    EXPECT_FALSE(skipped);
  }
}

// An answer this item refused already, the first password included, ends the
// request: the check fails without a skip, so the item fails as one with a
// wrong password, and a handler that keeps giving it is not asked forever.
TEST(ItemDecryptionTest, APasswordRefusedBeforeEndsTheRequestAsWrong) {
  const struct {
    std::vector<std::pair<std::string, bool>> answers;
    size_t asked;
  } cases[] = {
      {{{"first", false}}, 1},
      {{{"wrong", false}, {"wrong", false}}, 2},
      {{{"wrong", false}, {"other", false}, {"wrong", false}}, 3},
      {{{"", false}, {"", false}}, 2},
  };
  for (TZACryptoAlgorithm algorithm : {caPkzipClassic, caAES_256}) {
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(algorithm) << " " << row.asked);
      const TDirItem item = EncryptedItem(algorithm);
      const std::vector<uint8_t> packed = algorithm == caPkzipClassic
                                              ? test::EncryptTraditional("right", 0xAB, kPlain)
                                              : test::EncryptAes(256, "right", kPlain);
      TZipArchive archive;
      archive.SetPassword("first");
      ScriptedPasswords script{row.answers};
      script.Install(archive);
      bool skipped = true;
      EXPECT_EQ(Decrypt(archive, item, packed, {0, 0, 0xAB000000u}, &skipped), std::nullopt);
      EXPECT_FALSE(skipped);
      EXPECT_EQ(script.askedFor.size(), row.asked);
    }
  }
}

TEST(ItemDecryptionTest, SkipEndsTheCheckButKeepsTheAnsweredPassword) {
  const TDirItem item = EncryptedItem(caAES_256);
  TZipArchive archive;
  ScriptedPasswords script{{{"typed", true}}};
  script.Install(archive);
  bool skipped = false;
  EXPECT_EQ(Decrypt(archive, item, test::EncryptAes(256, "right", kPlain), {}, &skipped),
            std::nullopt);
  EXPECT_TRUE(skipped);
  EXPECT_EQ(archive.Password(), "typed");
}

TEST(ItemDecryptionTest, WithoutHandlerOrPromptTheItemIsSkipped) {
  const TDirItem item = EncryptedItem(caPkzipClassic);
  TZipArchive archive;
  bool skipped = false;
  EXPECT_EQ(Decrypt(archive, item, test::EncryptTraditional("pw", 0, kPlain), {}, &skipped),
            std::nullopt);
  EXPECT_TRUE(skipped);
}

TEST(ItemDecryptionTest, TraditionalCheckByteComesFromTimeWhenSizesFollowTheData) {
  const TDirItem item = EncryptedItem(caPkzipClassic);
  const std::vector<uint8_t> packed = test::EncryptTraditional("pw", 0x5C, kPlain);
  TZipArchive archive;
  archive.SetPassword("pw");
  EXPECT_EQ(Decrypt(archive, item, packed, {0x8, 0x5C00, 0x12345678}), kPlain);
  EXPECT_EQ(Decrypt(archive, item, packed, {0x0, 0x0000, 0x5C345678}), kPlain);
  EXPECT_EQ(Decrypt(archive, item, packed, {0x0, 0x5C00, 0x12345678}), std::nullopt);
}

TEST(ItemDecryptionTest, ShortTraditionalHeaderIsAReadError) {
  const TDirItem item = EncryptedItem(caPkzipClassic);
  TZipArchive archive;
  EXPECT_THROW(Decrypt(archive, item, {1, 2, 3}), EReadError);
}

TEST(ItemDecryptionTest, AesFieldOnAnUnencryptedItemFailsAuthentication) {
  TDirItem item = EncryptedItem(caAES_128);
  item.Flags = 0;
  TZipArchive archive;
  std::vector<uint8_t> packed = kPlain;
  packed.insert(packed.end(), 10, 0);  // ten bytes read as the code
  TMemoryStream stream(packed);
  TComponentPasswordSource passwords(archive);
  TItemDecryption decryption(passwords, item);
  EXPECT_FALSE(decryption.Encrypted());
  stream.Seek(static_cast<int64_t>(kPlain.size()));
  EXPECT_FALSE(decryption.Authenticate(stream));
}

TEST(EncryptionRecognitionTest, AesFieldRules) {
  const struct {
    uint16_t flags, version;
    uint8_t strength;
    TZACryptoAlgorithm algorithm;
    uint16_t actualMethod;
  } cases[] = {
      {1, 51, 3, caAES_256, 8},      {1, 51, 1, caAES_128, 8}, {1, 51, 0, caPkzipClassic, 8},
      {1, 51, 4, caPkzipClassic, 8}, {0, 51, 2, caAES_192, 8}, {1, 0x4114, 3, caAES_256, 8},
      {0, 0x4113, 3, caAES_256, 8},
  };
  for (const auto& c : cases) {
    TDirItem item;
    item.Flags = c.flags;
    item.VersionNeeded = c.version;
    item.Method = 99;
    item.ExtraFields.push_back({kAesExtraFieldId, 7, AesFieldData(c.strength, 8)});
    RecognizeEncryption(item);
    EXPECT_EQ(item.EncryptionAlgorithm, c.algorithm) << c.version << " " << int(c.strength);
    EXPECT_EQ(item.ActualMethod, c.actualMethod) << c.version << " " << int(c.strength);
  }
}

}  // namespace
}  // namespace za
