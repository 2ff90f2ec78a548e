#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/crypto/aes_crypto_transform.h"
#include "archive/crypto/password_source.h"
#include "archive/crypto/traditional_cipher.h"
#include "archive/decoding/decode_stages.h"
#include "archive/format/dir_item.h"
#include "archive/stream.h"

namespace za {

// The deciphering of one item's data, from the set-up before its local
// header is read to the authentication after its last chunk. The keys and
// the password copies it holds are wiped when it goes, however decoding ends.
class TItemDecryption final : public TItemDecipher {
 public:
  // Set-up: for an AES item, makes the transform and derives keys from the
  // password in use.
  TItemDecryption(TPasswordSource& passwords, const TDirItem& item);
  ~TItemDecryption() override;
  TItemDecryption(const TItemDecryption&) = delete;
  TItemDecryption& operator=(const TItemDecryption&) = delete;

  // Flag bit 0: the data must be deciphered and a password must fit.
  bool Encrypted() const override { return encrypted_; }
  // An AES transform exists: the item's code is compared in place of its CRC.
  bool Authenticated() const override { return aes_ != nullptr; }
  // An AE-1 item: its CRC-32 is compared after its authentication code.
  bool CrcStoredToo() const override { return aes_ != nullptr && crcStored_; }
  // The password request chose to skip the item.
  bool Skipped() const { return skipped_; }

  // From the stream's position (the start of the encryption header): reduces
  // packedSize by the encryption's overhead and checks the password in
  // use, asking again through the password request until one fits, the item is
  // skipped, or the answer is a password this item refused already. Answers
  // false when skipped or refused (Skipped() tells which). Afterwards the stream stands at the
  // enciphered data. A short traditional header raises EReadError.
  bool CheckPassword(TStream& archive, const TLocalCheckFields& local,
                     int64_t& packedSize) override;

  // After the data failed its checks: a wrong password passes the header's
  // check by chance (one traditional header in 256), so the password is
  // asked for again. True when another password was answered, to check and
  // decode the item with once more; false when the request was cancelled or
  // gave the same password, and the failure stands. Leaves Skipped() alone.
  bool AskForAnotherPassword() override;

  // Deciphers one chunk in place, continuing from the previous one.
  void DecryptChunk(uint8_t* data, size_t count) override;

  // Reads the authentication code at the stream's position and compares it
  // with the HMAC of every enciphered byte seen.
  bool Authenticate(TStream& archive) override;

 private:
  TPasswordSource& passwords_;
  const TDirItem& item_;
  bool encrypted_;
  bool crcStored_;
  bool skipped_ = false;
  std::unique_ptr<TAESCryptoTransform> aes_;
  std::unique_ptr<TTraditionalCipher> traditional_;
};

}  // namespace za
