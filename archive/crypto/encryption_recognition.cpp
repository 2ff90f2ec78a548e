#include "archive/crypto/encryption_recognition.h"

#include "archive/format/little_endian.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

// The AES extra field: vendor version (2), vendor ID "AE" (2), key strength
// (1), compression method (2). A shorter field is ignored.
constexpr size_t kAesFieldSize = 7;
constexpr size_t kAesKeyStrengthOffset = 4;
constexpr size_t kAesMethodOffset = 5;
// AE-1 stores the CRC-32 of the content beside the authentication code;
// AE-2 leaves it zero.
constexpr uint16_t kAesVendorVersionWithCrc = 1;

// The item's AES extra field that counts: the last readable one.
const TExtraField* AesFieldOf(const TDirItem& item) {
  const TExtraField* found = nullptr;
  for (const auto& field : item.ExtraFields) {
    if (field.HeaderID == kAesExtraFieldId && field.Data && field.Data->size() >= kAesFieldSize)
      found = &field;
  }
  return found;
}

}  // namespace

void RecognizeEncryption(TDirItem& item) {
  item.ActualMethod = item.Method;
  if (item.Flags & kFlagEncrypted) item.EncryptionAlgorithm = caPkzipClassic;
  // The field's method counts even when its key strength is unknown.
  const TExtraField* field = AesFieldOf(item);
  if (!field) return;
  const uint8_t strength = (*field->Data)[kAesKeyStrengthOffset];
  if (strength >= caAES_128 && strength <= caAES_256)
    item.EncryptionAlgorithm = static_cast<TZACryptoAlgorithm>(strength);
  item.ActualMethod = ReadLE16(field->Data->data() + kAesMethodOffset);
}

bool AesFieldStoresCrc(const TDirItem& item) {
  const TExtraField* field = AesFieldOf(item);
  return field && ReadLE16(field->Data->data()) == kAesVendorVersionWithCrc;
}

}  // namespace za
