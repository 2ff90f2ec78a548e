#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace za {

// The traditional PKWARE cipher of the ZIP format: three 32-bit keys updated
// with every plain byte. One object deciphers one item; its keys are wiped
// when it goes.
class TTraditionalCipher {
 public:
  static constexpr int kHeaderLength = 12;

  // Keys initialised to their standard values, then updated with the password.
  explicit TTraditionalCipher(std::string_view password);
  ~TTraditionalCipher();
  TTraditionalCipher(const TTraditionalCipher&) = delete;
  TTraditionalCipher& operator=(const TTraditionalCipher&) = delete;

  // Deciphers the 12-byte encryption header and answers whether its last
  // byte equals the check byte (the high byte of the CRC-32, or of the
  // modification time when sizes follow the data).
  bool CheckHeader(const uint8_t header[kHeaderLength], uint8_t checkByte);

  void Decrypt(uint8_t* data, size_t length);
  void Encrypt(uint8_t* data, size_t length);

 private:
  void UpdateKeys(uint8_t plain);
  uint8_t KeyStreamByte() const;

  uint32_t key0_, key1_, key2_;
};

}  // namespace za
