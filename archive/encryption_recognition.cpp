/*
 * Derives one item's cipher and real compression method from its flag bit, its version needed and
 * any AES extra field.
 */
#include "archive/encryption_recognition.h"

namespace za {
namespace {

constexpr size_t kAesFieldLength = 7;
constexpr size_t kKeyStrengthOffset = 4;
constexpr size_t kMethodOffset = 5;

}  // namespace

void RecognizeEncryption(TDirItem& item) {
  item.ActualMethod = item.Method;
  if (item.VersionNeeded >= kAesVersionLimit) {
    if (item.IsEncrypted()) item.EncryptionAlgorithm = caPkzipClassic;
    return;
  }
  if (item.IsEncrypted()) item.EncryptionAlgorithm = caPkzipClassic;
  // Each usable AES field overwrites the one before it, so the last such field decides.
  for (const TExtraField& field : item.ExtraFields) {
    if (field.HeaderID != kAesExtraFieldID || !field.Data || field.Data->size() < kAesFieldLength)
      continue;
    const std::vector<uint8_t>& data = *field.Data;
    const uint8_t strength = data[kKeyStrengthOffset];
    // A strength outside 1 to 3 keeps the earlier algorithm, yet the field's method is still
    // taken.
    if (strength >= caAES_128 && strength <= caAES_256)
      item.EncryptionAlgorithm = static_cast<TZACryptoAlgorithm>(strength);
    // The method is read little-endian: bytes 08 00 give method 8.
    item.ActualMethod = static_cast<uint16_t>(data[kMethodOffset] | (data[kMethodOffset + 1] << 8));
  }
}

}  // namespace za
