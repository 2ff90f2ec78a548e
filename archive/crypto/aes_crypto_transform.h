#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/crypto/crypto_backend.h"
#include "archive/stream.h"

namespace za {

// A cipher of archive data with its own header and authentication code.
class TZACryptoTransform {
 public:
  enum TTransformMode : uint8_t { tmEncipher = 0, tmDecipher = 1 };

  virtual ~TZACryptoTransform() = default;

  virtual void AssignPassword(const std::string& password) = 0;
  virtual bool VerifyPassword(const std::string& password) = 0;
  virtual const std::vector<uint8_t>& GetKey() = 0;
  virtual const std::string& GetPassword() const = 0;
  virtual void SetMode(TTransformMode mode) { mode_ = mode; }
  virtual void ClearState() = 0;
  virtual void DecryptBuffer(uint8_t* data, size_t length) = 0;
  virtual void EncryptBuffer(uint8_t* data, size_t length) = 0;
  virtual std::vector<uint8_t> GetHeader() = 0;
  virtual void ReadHeader(TStream& stream) = 0;
  virtual int HeaderLength() const = 0;
  virtual std::vector<uint8_t> FinishCode() = 0;
  virtual void ReadCode(TStream& stream) = 0;
  virtual int CodeLength() const = 0;
  virtual bool VerifyCode() = 0;
  virtual std::vector<uint8_t> GetExtraField() const = 0;

  TTransformMode Mode() const { return mode_; }

 private:
  TTransformMode mode_ = tmEncipher;
};

// AES in the WinZip AE-2 layout: PBKDF2-HMAC-SHA1 (1000 iterations) derives
// the AES key, the HMAC key and a 2-byte password verifier from the password
// and a salt of half the key length; the data is enciphered in counter mode
// with a little-endian counter that starts at 1, and authenticated by the
// first 10 bytes of an HMAC-SHA1 over the enciphered bytes. Keys, password
// and salt are wiped when the object goes.
//
// Deriving takes about a millisecond, so it is done once per password and
// salt: keys are derived when first needed (a salt read from the archive
// replaces the one drawn when the password was given), and checking the
// object's own password against the stored verifier takes the derived one.
class TAESCryptoTransform : public TZACryptoTransform {
 public:
  // keyBits is 128, 192 or 256.
  TAESCryptoTransform(int keyBits, uint16_t aeVersion = 2, uint32_t codeLength = 10,
                      uint16_t compressionMethod = 8);
  ~TAESCryptoTransform() override;
  TAESCryptoTransform(const TAESCryptoTransform&) = delete;
  TAESCryptoTransform& operator=(const TAESCryptoTransform&) = delete;

  // Stores the password (and a random salt when none is held yet); every key
  // comes from them, and the counter and the HMAC start again, when next
  // used.
  void AssignPassword(const std::string& password) override;
  // Whether the password derives the stored verifier with the stored salt.
  bool VerifyPassword(const std::string& password) override;
  const std::vector<uint8_t>& GetKey() override;
  const std::string& GetPassword() const override { return password_; }
  void ClearState() override;
  // Feeds the enciphered bytes to the HMAC, then deciphers them in place.
  void DecryptBuffer(uint8_t* data, size_t length) override;
  // Enciphers in place, then feeds the enciphered bytes to the HMAC.
  void EncryptBuffer(uint8_t* data, size_t length) override;
  // Salt followed by the verifier.
  std::vector<uint8_t> GetHeader() override;
  // Reads the salt, derives the keys with the held password, reads the
  // stored verifier. A short stream leaves what is missing as it was.
  void ReadHeader(TStream& stream) override;
  int HeaderLength() const override { return keyLength_ / 2 + 2; }
  std::vector<uint8_t> FinishCode() override;
  void ReadCode(TStream& stream) override;
  int CodeLength() const override { return aeVersion_ == 1 ? 0 : static_cast<int>(codeLength_); }
  // Completes the HMAC and compares it with the stored code.
  bool VerifyCode() override;
  std::vector<uint8_t> GetExtraField() const override;

 private:
  void Derive(const std::string& password, std::vector<uint8_t>& out) const;
  // Derives the keys from password and salt unless they are current.
  void DeriveKeys();
  // Starts the cipher and the HMAC on the current keys.
  void StartCipher();
  // Starts them, deriving first, when a password was given since they last
  // started. Raises logic_error when no password was ever given.
  void EnsureStarted();
  void XorKeyStream(uint8_t* data, size_t length);
  void RefillKeyStream();
  std::vector<uint8_t> FinishHmac();

  int keyLength_;
  uint16_t aeVersion_;
  uint32_t codeLength_;
  uint16_t compressionMethod_;
  std::string password_;
  bool passwordGiven_ = false;
  bool keysCurrent_ = false;  // aesKey_, hmacKey_ and derivedVerifier_ fit password_ and salt_
  std::vector<uint8_t> aesKey_, hmacKey_, derivedVerifier_, verifier_, salt_, storedCode_;

  std::unique_ptr<TAesBlockEncryptor> cipher_;
  std::unique_ptr<THmacSha1> hmac_;

  uint64_t counter_ = 0;
  std::vector<uint8_t> keyStream_;
  size_t keyStreamUsed_ = 0;
};

}  // namespace za
