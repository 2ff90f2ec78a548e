#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/crypto/aes_crypto_transform.h"
#include "archive/crypto/traditional_cipher.h"
#include "archive/format/dir_item.h"
#include "archive/stream.h"

namespace za {

class TZABaseArchiver;

// The local header values that the traditional check byte comes from.
struct TLocalCheckFields {
  uint16_t Flags = 0;
  uint16_t ModTime = 0;
  uint32_t Crc32 = 0;
};

// The deciphering of one item's data, from the set-up before its local
// header is read to the authentication after its last chunk. The keys and
// the password copies it holds are wiped when it goes, however decoding ends.
class TItemDecryption {
 public:
  // Set-up: clears the component's ItemSkipped and, for an AES item, makes
  // the transform and derives keys from the component's Password.
  TItemDecryption(TZABaseArchiver& archiver, const TDirItem& item);
  ~TItemDecryption();
  TItemDecryption(const TItemDecryption&) = delete;
  TItemDecryption& operator=(const TItemDecryption&) = delete;

  // Flag bit 0: the data must be deciphered and a password must fit.
  bool Encrypted() const { return encrypted_; }
  // An AES transform exists: the item's code is compared in place of its CRC.
  bool Authenticated() const { return aes_ != nullptr; }

  // From the stream's position (the start of the encryption header): reduces
  // packedSize by the encryption's overhead and checks the component's
  // Password, asking again through DoPassword until one fits or the item is
  // skipped. Answers false when skipped. Afterwards the stream stands at the
  // enciphered data. A short traditional header raises EReadError.
  bool CheckPassword(TStream& archive, const TLocalCheckFields& local, int64_t& packedSize);

  // After the data failed its checks: a wrong password passes the header's
  // check by chance (one traditional header in 256), so the password is
  // asked for again. True when another password was answered, to check and
  // decode the item with once more; false when the request was cancelled or
  // gave the same password, and the failure stands. Leaves ItemSkipped alone.
  bool AskForAnotherPassword();

  // Deciphers one chunk in place, continuing from the previous one.
  void DecryptChunk(uint8_t* data, size_t count);

  // Reads the authentication code at the stream's position and compares it
  // with the HMAC of every enciphered byte seen.
  bool Authenticate(TStream& archive);

 private:
  TZABaseArchiver& archiver_;
  const TDirItem& item_;
  bool encrypted_;
  std::unique_ptr<TAESCryptoTransform> aes_;
  std::unique_ptr<TTraditionalCipher> traditional_;
};

}  // namespace za
