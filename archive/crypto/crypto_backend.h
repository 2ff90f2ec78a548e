#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// The cryptographic primitives the ciphers are built on. One backend
// implements them, chosen when the build is configured: OpenSSL or the
// system's CNG. Every function raises std::runtime_error when the backend
// fails.
namespace za {

// Derives out.size() bytes from password and salt with PBKDF2-HMAC-SHA1.
void DerivePbkdf2HmacSha1(std::string_view password, const uint8_t* salt, size_t saltLength,
                          uint32_t iterations, uint8_t* out, size_t outLength);

// AES encryption of whole blocks, each on its own (ECB): the block function
// under counter mode. The key is set up once; enciphering allocates nothing.
class TAesBlockEncryptor {
 public:
  static constexpr size_t kBlockLength = 16;

  // key is 16, 24 or 32 bytes long.
  TAesBlockEncryptor(const uint8_t* key, size_t keyLength);
  ~TAesBlockEncryptor();
  TAesBlockEncryptor(const TAesBlockEncryptor&) = delete;
  TAesBlockEncryptor& operator=(const TAesBlockEncryptor&) = delete;

  // Enciphers length bytes in place; length is a multiple of kBlockLength.
  void EncryptBlocks(uint8_t* data, size_t length);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// HMAC-SHA1 over data given in pieces.
class THmacSha1 {
 public:
  static constexpr size_t kDigestLength = 20;
  using TDigest = std::array<uint8_t, kDigestLength>;

  explicit THmacSha1(const uint8_t* key, size_t keyLength);
  ~THmacSha1();
  THmacSha1(const THmacSha1&) = delete;
  THmacSha1& operator=(const THmacSha1&) = delete;

  void Update(const uint8_t* data, size_t length);
  // The code of everything given so far. Once finished, the object takes
  // no more data; a second Final returns false and leaves digest alone.
  bool Final(TDigest& digest);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Fills data with bytes from the system's cryptographic random source.
void RandomBytes(uint8_t* data, size_t length);

// Overwrites length bytes with zeros in a way the compiler keeps.
void SecureWipe(void* data, size_t length);

// Whether two byte runs are equal, taking the same time wherever they differ.
bool EqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t length);

}  // namespace za
