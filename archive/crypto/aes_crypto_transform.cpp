#include "archive/crypto/aes_crypto_transform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace za {
namespace {

constexpr int kIterations = 1000;
constexpr size_t kBlock = TAesBlockEncryptor::kBlockLength;
// Key stream made ahead in one cipher call: 256 counter blocks.
constexpr size_t kKeyStreamBlocks = 256;

void Wipe(std::vector<uint8_t>& bytes) { SecureWipe(bytes.data(), bytes.size()); }

}  // namespace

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
  SecureWipe(password_.data(), password_.size());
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
  DerivePbkdf2HmacSha1(password, salt_.data(), salt_.size(), kIterations, out.data(), out.size());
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
  cipher_ = std::make_unique<TAesBlockEncryptor>(aesKey_.data(), aesKey_.size());
  hmac_ = std::make_unique<THmacSha1>(hmacKey_.data(), hmacKey_.size());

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
    SecureWipe(password_.data(), password_.size());
    password_ = password;
    keysCurrent_ = false;
  }
  if (salt_.empty()) {
    salt_.resize(keyLength_ / 2);
    RandomBytes(salt_.data(), salt_.size());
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
  cipher_->EncryptBlocks(keyStream_.data(), keyStream_.size());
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
  if (hmac_) hmac_->Update(data, length);
  XorKeyStream(data, length);
}

void TAESCryptoTransform::EncryptBuffer(uint8_t* data, size_t length) {
  EnsureStarted();
  XorKeyStream(data, length);
  if (hmac_) hmac_->Update(data, length);
}

std::vector<uint8_t> TAESCryptoTransform::FinishHmac() {
  if (passwordGiven_) EnsureStarted();
  THmacSha1::TDigest digest{};
  if (!hmac_ || !hmac_->Final(digest)) return {};
  return {digest.begin(), digest.end()};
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
         EqualInConstantTime(mac.data(), storedCode_.data(), codeLength_);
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
