#include "archive/crypto/item_decryption.h"

#include <algorithm>
#include <string>
#include <vector>

#include "archive/crypto/crypto_backend.h"
#include "archive/crypto/encryption_recognition.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

int AesKeyBits(TZACryptoAlgorithm algorithm) {
  switch (algorithm) {
    case caAES_128:
      return 128;
    case caAES_192:
      return 192;
    default:
      return 256;
  }
}

bool UsesAes(const TDirItem& item) {
  return item.EncryptionAlgorithm >= caAES_128 && item.EncryptionAlgorithm <= caAES_256;
}

// The byte the last deciphered header byte must equal: the high byte of the
// time when sizes follow the data (the CRC is not known when the header is
// written), else the high byte of the CRC-32.
uint8_t CheckByte(const TLocalCheckFields& local) {
  return (local.Flags & kFlagDataDescriptor) != 0 ? static_cast<uint8_t>(local.ModTime >> 8)
                                                  : static_cast<uint8_t>(local.Crc32 >> 24);
}

// The passwords one item refused, wiped however the check ends.
struct RefusedPasswords {
  std::vector<std::string> texts;
  bool Holds(const std::string& password) const {
    return std::find(texts.begin(), texts.end(), password) != texts.end();
  }
  ~RefusedPasswords() {
    for (std::string& text : texts) SecureWipe(text.data(), text.size());
  }
};

}  // namespace

TItemDecryption::TItemDecryption(TPasswordSource& passwords, const TDirItem& item)
    : passwords_(passwords),
      item_(item),
      encrypted_(item.IsEncrypted()),
      crcStored_(AesFieldStoresCrc(item)) {
  if (UsesAes(item)) {
    aes_ = std::make_unique<TAESCryptoTransform>(AesKeyBits(item.EncryptionAlgorithm));
    aes_->SetMode(TZACryptoTransform::tmDecipher);
    aes_->AssignPassword(passwords_.Password());
  }
}

TItemDecryption::~TItemDecryption() = default;

bool TItemDecryption::CheckPassword(TStream& archive, const TLocalCheckFields& local,
                                    int64_t& packedSize) {
  packedSize -=
      aes_ ? aes_->HeaderLength() + aes_->CodeLength() : TTraditionalCipher::kHeaderLength;
  const int64_t headerStart = archive.Position();
  std::string& password = passwords_.Password();
  // An answer that was refused before for this item would be refused again,
  // and asking once more could go on without end: it ends the request, and
  // the item fails as one with a wrong password.
  RefusedPasswords refused;
  for (;;) {
    archive.Seek(headerStart);
    bool fits;
    if (aes_) {
      aes_->ReadHeader(archive);
      fits = aes_->VerifyPassword(password);
    } else {
      uint8_t header[TTraditionalCipher::kHeaderLength];
      archive.ReadBuffer(header, sizeof header);
      traditional_ = std::make_unique<TTraditionalCipher>(password);
      fits = traditional_->CheckHeader(header, CheckByte(local));
    }
    if (fits) return true;
    refused.texts.push_back(password);
    passwords_.RequestPassword(item_.Name.Str(), password, skipped_);
    if (skipped_ || refused.Holds(password)) return false;
    if (aes_ && password != aes_->GetPassword()) aes_->AssignPassword(password);
  }
}

bool TItemDecryption::AskForAnotherPassword() {
  std::string& password = passwords_.Password();
  std::string failed = password;
  bool cancelled = false;
  passwords_.RequestPassword(item_.Name.Str(), password, cancelled);
  const bool another = !cancelled && password != failed;
  SecureWipe(failed.data(), failed.size());
  // The AES keys come from the transform's own password, which the header
  // is read with.
  if (another && aes_) aes_->AssignPassword(password);
  return another;
}

void TItemDecryption::DecryptChunk(uint8_t* data, size_t count) {
  if (!encrypted_) return;
  if (aes_) {
    aes_->DecryptBuffer(data, count);
  } else if (traditional_) {
    traditional_->Decrypt(data, count);
  }
}

bool TItemDecryption::Authenticate(TStream& archive) {
  if (!aes_) return false;
  aes_->ReadCode(archive);
  return aes_->VerifyCode();
}

}  // namespace za
