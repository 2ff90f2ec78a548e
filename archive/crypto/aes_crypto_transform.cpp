#include "archive/crypto/aes_crypto_transform.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace za {
namespace {

constexpr int kIterations = 1000;
constexpr size_t kBlock = 16;
// Key stream made ahead in one cipher call: 256 counter blocks.
constexpr size_t kKeyStreamBlocks = 256;

void Wipe(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return mac;
}

const EVP_CIPHER* EcbFor(int keyLength) {
  switch (keyLength) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    default:
      return EVP_aes_256_ecb();
  }
}

}  // namespace

void TAESCryptoTransform::CipherDeleter::operator()(void* ctx) const {
  EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx));
}

void TAESCryptoTransform::MacDeleter::operator()(void* ctx) const {
  EVP_MAC_CTX_free(static_cast<EVP_MAC_CTX*>(ctx));
}

TAESCryptoTransform::TAESCryptoTransform(int keyBits, uint16_t aeVersion, uint32_t codeLength,
                                         uint16_t compressionMethod)
    : keyLength_(keyBits / 8),
      aeVersion_(aeVersion),
      codeLength_(codeLength),
      compressionMethod_(compressionMethod),
      storedCode_(codeLength, 0) {
  if (keyLength_ != 16 && keyLength_ != 24 && keyLength_ != 32)
    throw std::invalid_argument("AES key size must be 128, 192 or 256 bits");
  SetMode(tmDecipher);
}

TAESCryptoTransform::~TAESCryptoTransform() { ClearState(); }

void TAESCryptoTransform::ClearState() {
  if (!password_.empty()) OPENSSL_cleanse(password_.data(), password_.size());
  password_.clear();
  passwordGiven_ = false;
  keysCurrent_ = false;
  for (auto* v : {&aesKey_, &hmacKey_, &derivedVerifier_, &verifier_, &salt_, &keyStream_})
    Wipe(*v);
  cipher_.reset();
  hmac_.reset();
  counter_ = 0;
  keyStreamUsed_ = keyStream_.size();
}

void TAESCryptoTransform::Derive(const std::string& password, std::vector<uint8_t>& out) const {
  out.assign(2 * keyLength_ + 2, 0);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt_.data(),
                        static_cast<int>(salt_.size()), kIterations, EVP_sha1(),
                        static_cast<int>(out.size()), out.data()) != 1)
    throw std::runtime_error("key derivation failed");
}

void TAESCryptoTransform::DeriveKeys() {
  if (keysCurrent_) return;
  std::vector<uint8_t> derived;
  Derive(password_, derived);
  const auto key = derived.begin();
  aesKey_.assign(key, key + keyLength_);
  hmacKey_.assign(key + keyLength_, key + 2 * keyLength_);
  derivedVerifier_.assign(key + 2 * keyLength_, derived.end());
  Wipe(derived);
  keysCurrent_ = true;
}

void TAESCryptoTransform::StartCipher() {
  verifier_ = derivedVerifier_;
  cipher_.reset(EVP_CIPHER_CTX_new());
  auto* cipher = static_cast<EVP_CIPHER_CTX*>(cipher_.get());
  if (cipher == nullptr ||
      EVP_EncryptInit_ex(cipher, EcbFor(keyLength_), nullptr, aesKey_.data(), nullptr) != 1)
    throw std::runtime_error("AES set-up failed");
  EVP_CIPHER_CTX_set_padding(cipher, 0);

  hmac_.reset(EVP_MAC_CTX_new(HmacAlgorithm()));
  char digest[] = "SHA1";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_END};
  if (hmac_ == nullptr || EVP_MAC_init(static_cast<EVP_MAC_CTX*>(hmac_.get()), hmacKey_.data(),
                                       hmacKey_.size(), params) != 1)
    throw std::runtime_error("HMAC set-up failed");

  counter_ = 0;
  keyStream_.assign(kKeyStreamBlocks * kBlock, 0);
  keyStreamUsed_ = keyStream_.size();
}

void TAESCryptoTransform::EnsureStarted() {
  if (cipher_) return;
  if (!passwordGiven_) throw std::logic_error("AES used before a password was assigned");
  DeriveKeys();
  StartCipher();
}

void TAESCryptoTransform::AssignPassword(const std::string& password) {
  if (&password != &password_ && password != password_) {
    if (!password_.empty()) OPENSSL_cleanse(password_.data(), password_.size());
    password_ = password;
    keysCurrent_ = false;
  }
  if (salt_.empty()) {
    salt_.resize(keyLength_ / 2);
    if (RAND_bytes(salt_.data(), static_cast<int>(salt_.size())) != 1)
      throw std::runtime_error("no random salt");
    keysCurrent_ = false;
  }
  passwordGiven_ = true;
  cipher_.reset();
  hmac_.reset();
}

bool TAESCryptoTransform::VerifyPassword(const std::string& password) {
  if (passwordGiven_) EnsureStarted();
  if (keysCurrent_ && password == password_)
    return verifier_.size() == 2 && derivedVerifier_ == verifier_;
  std::vector<uint8_t> derived;
  Derive(password, derived);
  const bool fits = verifier_.size() == 2 && derived[derived.size() - 2] == verifier_[0] &&
                    derived[derived.size() - 1] == verifier_[1];
  Wipe(derived);
  return fits;
}

void TAESCryptoTransform::ReadHeader(TStream& stream) {
  const std::vector<uint8_t> heldSalt = salt_;
  salt_.resize(keyLength_ / 2);
  stream.Read(salt_.data(), static_cast<int64_t>(salt_.size()));
  if (salt_ != heldSalt) keysCurrent_ = false;
  DeriveKeys();
  StartCipher();
  stream.Read(verifier_.data(), static_cast<int64_t>(verifier_.size()));
}

const std::vector<uint8_t>& TAESCryptoTransform::GetKey() {
  if (passwordGiven_) EnsureStarted();
  return aesKey_;
}

std::vector<uint8_t> TAESCryptoTransform::GetHeader() {
  if (passwordGiven_) EnsureStarted();
  std::vector<uint8_t> header(salt_);
  header.insert(header.end(), verifier_.begin(), verifier_.end());
  return header;
}

void TAESCryptoTransform::RefillKeyStream() {
  for (size_t b = 0; b < kKeyStreamBlocks; ++b) {
    ++counter_;
    uint8_t* block = keyStream_.data() + b * kBlock;
    for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(counter_ >> (8 * i));
    std::memset(block + 8, 0, 8);
  }
  int produced = 0;
  auto* cipher = static_cast<EVP_CIPHER_CTX*>(cipher_.get());
  if (EVP_EncryptUpdate(cipher, keyStream_.data(), &produced, keyStream_.data(),
                        static_cast<int>(keyStream_.size())) != 1)
    throw std::runtime_error("AES failed");
  keyStreamUsed_ = 0;
}

void TAESCryptoTransform::XorKeyStream(uint8_t* data, size_t length) {
  while (length > 0) {
    if (keyStreamUsed_ == keyStream_.size()) RefillKeyStream();
    const size_t n = std::min(length, keyStream_.size() - keyStreamUsed_);
    const uint8_t* ks = keyStream_.data() + keyStreamUsed_;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t d, k;
      std::memcpy(&d, data + i, 8);
      std::memcpy(&k, ks + i, 8);
      d ^= k;
      std::memcpy(data + i, &d, 8);
    }
    for (; i < n; ++i) data[i] ^= ks[i];
    data += n;
    length -= n;
    keyStreamUsed_ += n;
  }
}

void TAESCryptoTransform::DecryptBuffer(uint8_t* data, size_t length) {
  EnsureStarted();
  if (hmac_ && length > 0) EVP_MAC_update(static_cast<EVP_MAC_CTX*>(hmac_.get()), data, length);
  XorKeyStream(data, length);
}

void TAESCryptoTransform::EncryptBuffer(uint8_t* data, size_t length) {
  EnsureStarted();
  XorKeyStream(data, length);
  if (hmac_ && length > 0) EVP_MAC_update(static_cast<EVP_MAC_CTX*>(hmac_.get()), data, length);
}

std::vector<uint8_t> TAESCryptoTransform::FinishHmac() {
  if (passwordGiven_) EnsureStarted();
  std::vector<uint8_t> mac(EVP_MAX_MD_SIZE, 0);
  size_t length = 0;
  if (!hmac_ ||
      EVP_MAC_final(static_cast<EVP_MAC_CTX*>(hmac_.get()), mac.data(), &length, mac.size()) != 1)
    length = 0;
  mac.resize(length);
  return mac;
}

std::vector<uint8_t> TAESCryptoTransform::FinishCode() {
  std::vector<uint8_t> mac = FinishHmac();
  mac.resize(codeLength_, 0);
  storedCode_ = mac;
  return mac;
}

void TAESCryptoTransform::ReadCode(TStream& stream) {
  storedCode_.assign(codeLength_, 0);
  stream.Read(storedCode_.data(), static_cast<int64_t>(storedCode_.size()));
}

bool TAESCryptoTransform::VerifyCode() {
  const std::vector<uint8_t> mac = FinishHmac();
  return mac.size() >= codeLength_ && storedCode_.size() == codeLength_ &&
         CRYPTO_memcmp(mac.data(), storedCode_.data(), codeLength_) == 0;
}

std::vector<uint8_t> TAESCryptoTransform::GetExtraField() const {
  const uint8_t strength = static_cast<uint8_t>(keyLength_ == 16 ? 1 : keyLength_ == 24 ? 2 : 3);
  return {static_cast<uint8_t>(aeVersion_),
          static_cast<uint8_t>(aeVersion_ >> 8),
          'A',
          'E',
          strength,
          static_cast<uint8_t>(compressionMethod_),
          static_cast<uint8_t>(compressionMethod_ >> 8)};
}

}  // namespace za
