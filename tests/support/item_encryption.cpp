#include "tests/support/item_encryption.h"

#include "archive/crypto/aes_crypto_transform.h"
#include "archive/crypto/traditional_cipher.h"

namespace za::test {

namespace {

std::vector<uint8_t> EncryptWithHeader(const std::string& password, std::vector<uint8_t> header,
                                       const std::vector<uint8_t>& data) {
  header.insert(header.end(), data.begin(), data.end());
  TTraditionalCipher(password).Encrypt(header.data(), header.size());
  return header;
}

}  // namespace

std::vector<uint8_t> EncryptTraditional(const std::string& password, uint8_t checkByte,
                                        const std::vector<uint8_t>& data) {
  return EncryptWithHeader(
      password, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, checkByte},
      data);
}

std::vector<uint8_t> EncryptTraditionalPassing(const std::string& password,
                                               const std::string& wrongPassword, uint8_t checkByte,
                                               const std::vector<uint8_t>& data) {
  for (unsigned variant = 0;; ++variant) {
    std::vector<uint8_t> header(TTraditionalCipher::kHeaderLength, static_cast<uint8_t>(variant));
    header[0] = static_cast<uint8_t>(variant >> 8);
    header.back() = checkByte;
    std::vector<uint8_t> packed = EncryptWithHeader(password, header, data);
    if (TTraditionalCipher(wrongPassword).CheckHeader(packed.data(), checkByte)) return packed;
  }
}

std::vector<uint8_t> EncryptAes(int keyBits, const std::string& password,
                                const std::vector<uint8_t>& data) {
  TAESCryptoTransform aes(keyBits);
  aes.SetMode(TZACryptoTransform::tmEncipher);
  aes.AssignPassword(password);
  std::vector<uint8_t> body = data;
  aes.EncryptBuffer(body.data(), body.size());
  std::vector<uint8_t> packed = aes.GetHeader();
  packed.insert(packed.end(), body.begin(), body.end());
  const std::vector<uint8_t> code = aes.FinishCode();
  packed.insert(packed.end(), code.begin(), code.end());
  return packed;
}

}  // namespace za::test
