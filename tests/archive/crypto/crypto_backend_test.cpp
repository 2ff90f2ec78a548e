// Published vectors for the crypto backend, so that each backend (OpenSSL
// on Linux, CNG on Windows) is checked against the same answers.
#include "archive/crypto/crypto_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace za {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

std::vector<uint8_t> Repeated(uint8_t byte, size_t count) {
  return std::vector<uint8_t>(count, byte);
}

struct Pbkdf2Case {
  std::string password, salt;
  uint32_t iterations;
  std::string expected;
};

TEST(CryptoBackendTest, Pbkdf2HmacSha1GivesTheRfc6070Keys) {
  using namespace std::string_literals;
  const Pbkdf2Case cases[] = {
      {"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
      // More than one HMAC block of output.
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {"pass\0word"s, "sa\0lt"s, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
      // An empty password, as an AES item may have: the 66 bytes of 256-bit keys.
      {"", "salt", 1000,
       "ea0add357d61a71039c093d7841509873e2a528512459134177aeaa0f47e3d879d0e4943a262742cf455e5fd"
       "5230d017d1f460990f160deea4daaaf535cfe8ac628e"},
  };
  for (const Pbkdf2Case& c : cases) {
    SCOPED_TRACE(c.password + " / " + std::to_string(c.iterations));
    const std::vector<uint8_t> salt = Bytes(c.salt);
    std::vector<uint8_t> key(c.expected.size() / 2);
    DerivePbkdf2HmacSha1(c.password, salt.data(), salt.size(), c.iterations, key.data(),
                         key.size());
    EXPECT_EQ(key, Hex(c.expected));
  }
}

struct HmacCase {
  std::vector<uint8_t> key, data;
  std::string expected;
};

std::vector<HmacCase> Rfc2202Cases() {
  std::vector<uint8_t> counting(25);
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint8_t>(i + 1);
  return {
      {Repeated(0x0B, 20), Bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {Repeated(0xAA, 20), Repeated(0xDD, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {counting, Repeated(0xCD, 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {Repeated(0x0C, 20), Bytes("Test With Truncation"),
       "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      // Keys longer than SHA-1's block are hashed first.
      {Repeated(0xAA, 80), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {Repeated(0xAA, 80),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
}

std::vector<uint8_t> Digest(THmacSha1& hmac) {
  THmacSha1::TDigest digest{};
  EXPECT_TRUE(hmac.Final(digest));
  return {digest.begin(), digest.end()};
}

TEST(CryptoBackendTest, HmacSha1GivesTheRfc2202CodesWholeAndInPieces) {
  for (const HmacCase& c : Rfc2202Cases()) {
    SCOPED_TRACE(c.expected);
    THmacSha1 whole(c.key.data(), c.key.size());
    whole.Update(c.data.data(), c.data.size());
    EXPECT_EQ(Digest(whole), Hex(c.expected));

    // Pieces of 0, 1, 2, 3, ... bytes, as the cipher feeds it chunk by chunk.
    THmacSha1 pieces(c.key.data(), c.key.size());
    size_t at = 0;
    for (size_t piece = 0; at < c.data.size(); ++piece) {
      const size_t n = std::min(piece, c.data.size() - at);
      pieces.Update(c.data.data() + at, n);
      at += n;
    }
    EXPECT_EQ(Digest(pieces), Hex(c.expected));
  }
}

TEST(CryptoBackendTest, HmacSha1TakesNothingOnceFinished) {
  const std::vector<uint8_t> key = Bytes("Jefe");
  THmacSha1 hmac(key.data(), key.size());
  Digest(hmac);
  THmacSha1::TDigest again{};
  EXPECT_FALSE(hmac.Final(again));
  EXPECT_EQ(again, THmacSha1::TDigest{});
  const uint8_t byte = 0;
  EXPECT_THROW(hmac.Update(&byte, 1), std::logic_error);
}

TEST(CryptoBackendTest, AesEnciphersTheFips197Blocks) {
  struct AesCase {
    std::string key, plain, expected;
  };
  const AesCase cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const AesCase& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<uint8_t> key = Hex(c.key);
    TAesBlockEncryptor aes(key.data(), key.size());
    // Three blocks in one call, each enciphered on its own; a second call
    // goes on with the same key.
    const std::vector<uint8_t> plain = Hex(c.plain), cipher = Hex(c.expected);
    std::vector<uint8_t> data, expected;
    for (int i = 0; i < 3; ++i) {
      data.insert(data.end(), plain.begin(), plain.end());
      expected.insert(expected.end(), cipher.begin(), cipher.end());
    }
    aes.EncryptBlocks(data.data(), data.size());
    EXPECT_EQ(data, expected);
    std::vector<uint8_t> block = plain;
    aes.EncryptBlocks(block.data(), block.size());
    EXPECT_EQ(block, cipher);
  }
}

TEST(CryptoBackendTest, AesRefusesOddKeysAndPartBlocks) {
  const std::vector<uint8_t> key(20, 1);
  EXPECT_THROW(TAesBlockEncryptor(key.data(), key.size()), std::invalid_argument);
  TAesBlockEncryptor aes(key.data(), 16);
  std::vector<uint8_t> data(20, 0);
  EXPECT_THROW(aes.EncryptBlocks(data.data(), data.size()), std::runtime_error);
}

TEST(CryptoBackendTest, RandomBytesFillTheWholeBufferAndDiffer) {
  std::vector<uint8_t> first(64, 0), second(64, 0);
  RandomBytes(first.data(), first.size());
  RandomBytes(second.data(), second.size());
  EXPECT_NE(first, second);
  // 16 zero bytes at the end of 64 random ones: a chance of 2^-128.
  EXPECT_NE(std::vector<uint8_t>(first.end() - 16, first.end()), std::vector<uint8_t>(16, 0));
}

TEST(CryptoBackendTest, SecureWipeZeroesAndComparisonFindsAnyDifference) {
  std::vector<uint8_t> secret = Bytes("S3cret!");
  SecureWipe(secret.data(), secret.size());
  EXPECT_EQ(secret, std::vector<uint8_t>(7, 0));
  SecureWipe(nullptr, 0);

  const std::vector<uint8_t> a = Hex("00112233445566778899");
  for (size_t at = 0; at < a.size(); ++at) {
    std::vector<uint8_t> b = a;
    b[at] ^= 0x80;
    EXPECT_FALSE(EqualInConstantTime(a.data(), b.data(), a.size())) << at;
  }
  EXPECT_TRUE(EqualInConstantTime(a.data(), a.data(), a.size()));
  EXPECT_TRUE(EqualInConstantTime(a.data(), nullptr, 0));
}

}  // namespace
}  // namespace za
