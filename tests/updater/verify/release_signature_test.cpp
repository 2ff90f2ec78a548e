/*
 * Checks VerifySignature, which takes a message, the raw signature bytes and a PEM public key and
 * returns a Status, first against two published Ed25519 vectors, then against releases signed in a
 * temporary folder with the openssl command. The fixture writes an archive of 0x5A bytes, makes a
 * key pair and signs the archive; each test case damages one part before Verify reads the files
 * back. Every damaged variant in the loop must be refused with a non-empty reason.
 */
#include "updater/verify/release_signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace tervane {
namespace {

using za::test::TempDir;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each pair of hex digits becomes one byte; an odd trailing digit is ignored because the loop
// needs i + 1 < size.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The published Ed25519 test vectors (RFC 8032, 7.1, tests 1 and 2): each
// backend verifies them and refuses them when any part is changed.
TEST(Ed25519TestVectors, VerifyAndRefuseTheirChanges) {
  const struct {
    std::string publicKeyPem, message, signature;
  } vectors[] = {
      {"-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n"
       "-----END PUBLIC KEY-----\n",
       "",
       FromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bac"
               "c61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b")},
      {"-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\n"
       "-----END PUBLIC KEY-----\n",
       FromHex("72"),
       FromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e"
               "458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00")},
  };
  for (const auto& v : vectors) {
    const Status good = VerifySignature(v.message, v.signature, v.publicKeyPem);
    EXPECT_TRUE(good) << (good ? "" : good.reason());
    // One appended byte is enough to change the message and fail the check.
    EXPECT_FALSE(VerifySignature(v.message + "x", v.signature, v.publicKeyPem));
    std::string flipped = v.signature;
    // Changes one bit in the second half of the 64-byte signature.
    flipped[40] ^= 0x01;
    EXPECT_FALSE(VerifySignature(v.message, flipped, v.publicKeyPem));
    std::string otherKey = v.publicKeyPem;
    // Changes one character of the key text past the "AyEA" marker, so the unchanged signature
    // must fail under the altered key.
    otherKey[otherKey.find("AyEA") + 5] ^= 0x01;
    const Status other = VerifySignature(v.message, v.signature, otherKey);
    ASSERT_FALSE(other);
    EXPECT_FALSE(other.reason().empty());
  }
  // An empty message with a valid signature from one vector and the key from the other must fail.
  EXPECT_FALSE(VerifySignature("", vectors[0].signature, vectors[1].publicKeyPem));
}

void RunIn(const TempDir& dir, const std::string& command) {
  // The command runs through the shell inside the folder, with its output discarded; a nonzero
  // exit status fails the test and names the command.
  const std::string line = "cd '" + dir.Path().string() + "' && " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// A release signed the way the README tells a vendor to sign it.
class ReleaseSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // Skipping here stops SetUp before any release is made.
    GTEST_SKIP() << "releases are signed with the openssl command and a POSIX shell";
#endif
    MakeSignedRelease();
  }

  // The longest text that is checked at all, unless told otherwise.
  void MakeSignedRelease(size_t size = kLargestSignedMessage) {
    // The archive is signed raw with -rawin, so the signature covers exactly these bytes.
    za::test::WriteFileBytes(dir_ / "aggiorna.zip", std::vector<uint8_t>(size, 0x5A));
    RunIn(dir_, "openssl genpkey -algorithm ed25519 -out vendor.pem");
    RunIn(dir_, "openssl pkey -in vendor.pem -pubout -out vendor.pub.pem");
    RunIn(dir_,
          "openssl pkeyutl -sign -rawin -inkey vendor.pem -in aggiorna.zip -out aggiorna.zip.sig");
    publicKey_ = ReadText(dir_ / "vendor.pub.pem");
  }

  Status Verify(const std::string& key) const {
    // Both files are read at call time, so damage written after MakeSignedRelease is what gets
    // verified.
    return VerifySignature(ReadText(dir_ / "aggiorna.zip"), ReadText(dir_ / "aggiorna.zip.sig"),
                           key);
  }

  TempDir dir_;
  std::string publicKey_;
};

TEST_F(ReleaseSignatureTest, GoodSignatureVerifies) {
  const Status verified = Verify(publicKey_);
  EXPECT_TRUE(verified) << (verified ? "" : verified.reason());
}

TEST_F(ReleaseSignatureTest, AnythingElseIsRefusedWithAReason) {
  enum class Damage {
    ArchiveByte,
    SignatureByte,
    ShortSignature,
    OtherKey,
    NotAKey,
    RsaKey,
    TooLong
  };
  for (Damage damage : {Damage::ArchiveByte, Damage::SignatureByte, Damage::ShortSignature,
                        Damage::OtherKey, Damage::NotAKey, Damage::RsaKey, Damage::TooLong}) {
    // Every pass makes a fresh key pair and archive, so damage from an earlier pass never carries
    // over; TooLong is signed correctly and is refused only for being one byte beyond
    // kLargestSignedMessage.
    MakeSignedRelease(damage == Damage::TooLong ? kLargestSignedMessage + 1
                                                : kLargestSignedMessage);
    std::string key = publicKey_;
    auto flipLastByte = [](const std::filesystem::path& path) {
      auto bytes = za::test::ReadFileBytes(path);
      bytes.back() ^= 1;
      za::test::WriteFileBytes(path, bytes);
    };
    switch (damage) {
      case Damage::ArchiveByte:
        flipLastByte(dir_ / "aggiorna.zip");
        break;
      case Damage::SignatureByte:
        flipLastByte(dir_ / "aggiorna.zip.sig");
        break;
      case Damage::ShortSignature:
        // Three bytes where a signature has 64.
        za::test::WriteFileBytes(dir_ / "aggiorna.zip.sig", {1, 2, 3});
        break;
      case Damage::OtherKey:
        RunIn(dir_, "openssl genpkey -algorithm ed25519 -out other.pem");
        RunIn(dir_, "openssl pkey -in other.pem -pubout -out other.pub.pem");
        key = ReadText(dir_ / "other.pub.pem");
        break;
      case Damage::NotAKey:
        key = "not a key";
        break;
      case Damage::TooLong:  // signed as it is, and longer than any manifest
        break;
      case Damage::RsaKey:
        // A well-formed key of another algorithm, which must still be refused.
        RunIn(dir_, "openssl genpkey -algorithm rsa -pkeyopt rsa_keygen_bits:1024 -out rsa.pem");
        RunIn(dir_, "openssl pkey -in rsa.pem -pubout -out rsa.pub.pem");
        key = ReadText(dir_ / "rsa.pub.pem");
        break;
    }
    const Status verified = Verify(key);
    // The damage is reported by its number in the enum, 0 for ArchiveByte through 6 for TooLong.
    ASSERT_FALSE(verified) << static_cast<int>(damage);
    EXPECT_FALSE(verified.reason().empty());
  }
}

}  // namespace
}  // namespace tervane
