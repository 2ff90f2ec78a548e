#include "archive/crypto/traditional_cipher.h"

#include <zlib.h>

#include "archive/crypto/crypto_backend.h"

namespace za {
namespace {

const z_crc_t* CrcTable() {
  static const z_crc_t* table = get_crc_table();
  return table;
}

inline uint32_t CrcByte(uint32_t crc, uint8_t b, const z_crc_t* table) {
  return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

}  // namespace

TTraditionalCipher::TTraditionalCipher(std::string_view password)
    : key0_(0x12345678), key1_(0x23456789), key2_(0x34567890) {
  for (char c : password) UpdateKeys(static_cast<uint8_t>(c));
}

TTraditionalCipher::~TTraditionalCipher() {
  SecureWipe(&key0_, sizeof key0_);
  SecureWipe(&key1_, sizeof key1_);
  SecureWipe(&key2_, sizeof key2_);
}

inline void TTraditionalCipher::UpdateKeys(uint8_t plain) {
  const z_crc_t* table = CrcTable();
  key0_ = CrcByte(key0_, plain, table);
  key1_ = (key1_ + (key0_ & 0xFF)) * 134775813u + 1;
  key2_ = CrcByte(key2_, static_cast<uint8_t>(key1_ >> 24), table);
}

inline uint8_t TTraditionalCipher::KeyStreamByte() const {
  const uint32_t temp = (key2_ | 2) & 0xFFFF;
  return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

bool TTraditionalCipher::CheckHeader(const uint8_t header[kHeaderLength], uint8_t checkByte) {
  uint8_t plain[kHeaderLength];
  for (int i = 0; i < kHeaderLength; ++i) plain[i] = header[i];
  Decrypt(plain, kHeaderLength);
  const bool fits = plain[kHeaderLength - 1] == checkByte;
  SecureWipe(plain, sizeof plain);
  return fits;
}

void TTraditionalCipher::Decrypt(uint8_t* data, size_t length) {
  const z_crc_t* table = CrcTable();
  uint32_t k0 = key0_, k1 = key1_, k2 = key2_;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t temp = (k2 | 2) & 0xFFFF;
    const uint8_t plain = data[i] ^ static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
    data[i] = plain;
    k0 = CrcByte(k0, plain, table);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = CrcByte(k2, static_cast<uint8_t>(k1 >> 24), table);
  }
  key0_ = k0, key1_ = k1, key2_ = k2;
}

void TTraditionalCipher::Encrypt(uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t plain = data[i];
    data[i] = plain ^ KeyStreamByte();
    UpdateKeys(plain);
  }
}

}  // namespace za
