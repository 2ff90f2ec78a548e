// The cryptographic primitives on Windows' CNG (bcrypt). The algorithm
// providers are opened once and shared: CNG allows one provider handle to
// be used from several threads.
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "archive/crypto/crypto_backend.h"

namespace za {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

ULONG AsUlong(size_t length) {
  if (length > ULONG_MAX) throw std::length_error("crypto input too long");
  return static_cast<ULONG>(length);
}

// A provider handle opened for the program's lifetime.
class TAlgorithm {
 public:
  TAlgorithm(LPCWSTR id, ULONG flags) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, id, nullptr, flags))) handle_ = nullptr;
  }
  ~TAlgorithm() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  TAlgorithm(const TAlgorithm&) = delete;
  TAlgorithm& operator=(const TAlgorithm&) = delete;

  BCRYPT_ALG_HANDLE Get(const char* what) const {
    if (handle_ == nullptr) throw std::runtime_error(std::string(what) + " is not available");
    return handle_;
  }

 protected:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

BCRYPT_ALG_HANDLE HmacSha1Algorithm() {
  static const TAlgorithm algorithm(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  return algorithm.Get("HMAC-SHA1");
}

// AES with each block on its own.
class TAesEcbAlgorithm : public TAlgorithm {
 public:
  TAesEcbAlgorithm() : TAlgorithm(BCRYPT_AES_ALGORITHM, 0) {
    if (handle_ == nullptr) return;
    static wchar_t ecb[] = BCRYPT_CHAIN_MODE_ECB;
    if (!Succeeded(BCryptSetProperty(handle_, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(ecb),
                                     sizeof ecb, 0))) {
      BCryptCloseAlgorithmProvider(handle_, 0);
      handle_ = nullptr;
    }
  }
};

BCRYPT_ALG_HANDLE AesEcbAlgorithm() {
  static const TAesEcbAlgorithm algorithm;
  return algorithm.Get("AES");
}

}  // namespace

void DerivePbkdf2HmacSha1(std::string_view password, const uint8_t* salt, size_t saltLength,
                          uint32_t iterations, uint8_t* out, size_t outLength) {
  // CNG only reads the password and the salt.
  auto* passwordBytes = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
  if (!Succeeded(BCryptDeriveKeyPBKDF2(
          HmacSha1Algorithm(), password.empty() ? nullptr : passwordBytes, AsUlong(password.size()),
          const_cast<PUCHAR>(salt), AsUlong(saltLength), iterations, out, AsUlong(outLength), 0)))
    throw std::runtime_error("key derivation failed");
}

struct TAesBlockEncryptor::TState {
  BCRYPT_KEY_HANDLE key = nullptr;
  ~TState() {
    if (key != nullptr) BCryptDestroyKey(key);
  }
};

TAesBlockEncryptor::TAesBlockEncryptor(const uint8_t* key, size_t keyLength)
    : state_(std::make_unique<TState>()) {
  if (keyLength != 16 && keyLength != 24 && keyLength != 32)
    throw std::invalid_argument("AES key must be 16, 24 or 32 bytes");
  // With no key object buffer given, CNG allocates and frees the key's memory.
  if (!Succeeded(BCryptGenerateSymmetricKey(AesEcbAlgorithm(), &state_->key, nullptr, 0,
                                            const_cast<PUCHAR>(key), AsUlong(keyLength), 0)))
    throw std::runtime_error("AES set-up failed");
}

TAesBlockEncryptor::~TAesBlockEncryptor() = default;

void TAesBlockEncryptor::EncryptBlocks(uint8_t* data, size_t length) {
  ULONG produced = 0;
  if (length % kBlockLength != 0 ||
      !Succeeded(BCryptEncrypt(state_->key, data, AsUlong(length), nullptr, nullptr, 0, data,
                               AsUlong(length), &produced, 0)) ||
      produced != length)
    throw std::runtime_error("AES failed");
}

struct THmacSha1::TState {
  BCRYPT_HASH_HANDLE hash = nullptr;
  void Close() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    hash = nullptr;
  }
  ~TState() { Close(); }
};

THmacSha1::THmacSha1(const uint8_t* key, size_t keyLength) : state_(std::make_unique<TState>()) {
  if (!Succeeded(BCryptCreateHash(HmacSha1Algorithm(), &state_->hash, nullptr, 0,
                                  const_cast<PUCHAR>(key), AsUlong(keyLength), 0)))
    throw std::runtime_error("HMAC set-up failed");
}

THmacSha1::~THmacSha1() = default;

void THmacSha1::Update(const uint8_t* data, size_t length) {
  if (state_->hash == nullptr) throw std::logic_error("HMAC used after it was finished");
  if (length > 0 &&
      !Succeeded(BCryptHashData(state_->hash, const_cast<PUCHAR>(data), AsUlong(length), 0)))
    throw std::runtime_error("HMAC failed");
}

bool THmacSha1::Final(TDigest& digest) {
  if (state_->hash == nullptr) return false;
  const bool done =
      Succeeded(BCryptFinishHash(state_->hash, digest.data(), AsUlong(digest.size()), 0));
  state_->Close();
  if (!done) throw std::runtime_error("HMAC failed");
  return true;
}

void RandomBytes(uint8_t* data, size_t length) {
  if (!Succeeded(BCryptGenRandom(nullptr, data, AsUlong(length), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    throw std::runtime_error("no random bytes");
}

void SecureWipe(void* data, size_t length) {
  if (length > 0) SecureZeroMemory(data, length);
}

bool EqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t length) {
  // volatile keeps the compiler from stopping at the first difference.
  volatile uint8_t difference = 0;
  for (size_t i = 0; i < length; ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace za
