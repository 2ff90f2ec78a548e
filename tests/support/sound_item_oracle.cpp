#include "tests/support/sound_item_oracle.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "archive/format/zip_records.h"

namespace za::test {
namespace {

// The AES extra field as its format has it, read here apart from the
// reader: vendor version (2 bytes), "AE", key strength (1 to 3), method.
constexpr size_t kAesFieldSize = 7;
constexpr size_t kAesStrengthOffset = 4;
constexpr uint16_t kAesVendorVersionWithCrc = 1;

// An encrypted item whose last AES field names a key strength and a vendor
// version other than AE-1: no CRC-32 is stored for it.
bool StoresNoCrc(const TDirItem& item) {
  if (!item.IsEncrypted()) return false;
  const TExtraField* aes = nullptr;
  for (const auto& field : item.ExtraFields)
    if (field.HeaderID == kAesExtraFieldId && field.Data && field.Data->size() >= kAesFieldSize)
      aes = &field;
  if (!aes) return false;
  const std::vector<uint8_t>& data = *aes->Data;
  const uint16_t vendorVersion = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const uint8_t strength = data[kAesStrengthOffset];
  return strength >= 1 && strength <= 3 && vendorVersion != kAesVendorVersionWithCrc;
}

uint32_t ZlibCrc32(const std::vector<uint8_t>& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB at a time.
  constexpr size_t kPiece = 1u << 30;
  for (size_t done = 0; done < bytes.size(); done += kPiece) {
    const size_t piece = std::min(kPiece, bytes.size() - done);
    crc = crc32(crc, bytes.data() + done, static_cast<uInt>(piece));
  }
  return static_cast<uint32_t>(crc);
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

std::string SoundItemFault(const TDirItem& item,
                           const std::optional<std::vector<uint8_t>>& output) {
  const uint64_t declared = item.UnpackedSize();
  if (!output) {
    if (declared == 0) return {};
    return "no output, yet its sizes say it holds " + std::to_string(declared) + " bytes";
  }
  if (output->size() != declared)
    return std::to_string(output->size()) + " bytes of output, declared " +
           std::to_string(declared);
  if (StoresNoCrc(item)) return {};
  const uint32_t crc = ZlibCrc32(*output);
  if (crc != item.Crc32) return "output CRC-32 " + Hex(crc) + ", declared " + Hex(item.Crc32);
  return {};
}

SoundItemsReported::SoundItemsReported(TZipArchive& archive) : archive_(archive) {
  archive_.OnFileProgress = [this](TComponent*, const std::u16string&, double,
                                   TZAProcessOperation operation, TZAProgressPhase phase, bool&) {
    if (phase == ppStart) writtenBefore_ = archive_.WrittenCount();
    if (phase != ppEnd || archive_.ItemSkipped() || archive_.OperationCancelled()) return;
    if (operation == poExtract && archive_.WrittenCount() == writtenBefore_) return;
    sound_.push_back(archive_.CurrentItemIndex());
  };
  archive_.OnProcessFileFailure = [](TComponent*, const std::u16string&, TZAProcessOperation,
                                     int32_t, int32_t, const std::u16string&,
                                     TZAAction& action) { action = fxaIgnore; };
}

}  // namespace za::test
