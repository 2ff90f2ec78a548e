// The cryptographic primitives on OpenSSL's libcrypto.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

#include "archive/crypto/crypto_backend.h"

namespace za {
namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MacContextDeleter {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

const EVP_CIPHER* EcbFor(size_t keyLength) {
  switch (keyLength) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      throw std::invalid_argument("AES key must be 16, 24 or 32 bytes");
  }
}

// Fetched once: fetching is a look-up in the provider's tables.
EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return mac;
}

int AsInt(size_t length) {
  if (length > static_cast<size_t>(INT_MAX)) throw std::length_error("crypto input too long");
  return static_cast<int>(length);
}

}  // namespace

void DerivePbkdf2HmacSha1(std::string_view password, const uint8_t* salt, size_t saltLength,
                          uint32_t iterations, uint8_t* out, size_t outLength) {
  if (PKCS5_PBKDF2_HMAC(password.data(), AsInt(password.size()), salt, AsInt(saltLength),
                        AsInt(iterations), EVP_sha1(), AsInt(outLength), out) != 1)
    throw std::runtime_error("key derivation failed");
}

struct TAesBlockEncryptor::TState {
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx;
};

TAesBlockEncryptor::TAesBlockEncryptor(const uint8_t* key, size_t keyLength)
    : state_(std::make_unique<TState>()) {
  const EVP_CIPHER* cipher = EcbFor(keyLength);
  state_->ctx.reset(EVP_CIPHER_CTX_new());
  if (!state_->ctx || EVP_EncryptInit_ex(state_->ctx.get(), cipher, nullptr, key, nullptr) != 1)
    throw std::runtime_error("AES set-up failed");
  EVP_CIPHER_CTX_set_padding(state_->ctx.get(), 0);
}

TAesBlockEncryptor::~TAesBlockEncryptor() = default;

void TAesBlockEncryptor::EncryptBlocks(uint8_t* data, size_t length) {
  int produced = 0;
  if (length % kBlockLength != 0 ||
      EVP_EncryptUpdate(state_->ctx.get(), data, &produced, data, AsInt(length)) != 1)
    throw std::runtime_error("AES failed");
}

struct THmacSha1::TState {
  std::unique_ptr<EVP_MAC_CTX, MacContextDeleter> ctx;
};

THmacSha1::THmacSha1(const uint8_t* key, size_t keyLength) : state_(std::make_unique<TState>()) {
  state_->ctx.reset(EVP_MAC_CTX_new(HmacAlgorithm()));
  char digest[] = "SHA1";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_END};
  if (!state_->ctx || EVP_MAC_init(state_->ctx.get(), key, keyLength, params) != 1)
    throw std::runtime_error("HMAC set-up failed");
}

THmacSha1::~THmacSha1() = default;

void THmacSha1::Update(const uint8_t* data, size_t length) {
  if (!state_->ctx) throw std::logic_error("HMAC used after it was finished");
  if (length > 0 && EVP_MAC_update(state_->ctx.get(), data, length) != 1)
    throw std::runtime_error("HMAC failed");
}

bool THmacSha1::Final(TDigest& digest) {
  if (!state_->ctx) return false;
  size_t length = 0;
  const bool done = EVP_MAC_final(state_->ctx.get(), digest.data(), &length, digest.size()) == 1 &&
                    length == digest.size();
  state_->ctx.reset();
  if (!done) throw std::runtime_error("HMAC failed");
  return true;
}

void RandomBytes(uint8_t* data, size_t length) {
  if (RAND_bytes(data, AsInt(length)) != 1) throw std::runtime_error("no random bytes");
}

void SecureWipe(void* data, size_t length) {
  if (length > 0) OPENSSL_cleanse(data, length);
}

bool EqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t length) {
  return CRYPTO_memcmp(a, b, length) == 0;
}

}  // namespace za
