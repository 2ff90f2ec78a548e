#include "archive/format/item_name.h"

#include <cstring>

#include "archive/decoding/crc32.h"
#include "archive/format/extra_fields.h"
#include "archive/format/little_endian.h"
#include "archive/format/zip_records.h"
#include "archive/os/code_page.h"
#include "archive/os/unicode.h"

namespace za {
namespace {

constexpr char kUnicodeNameSignature[4] = {'N', 'U', 'C', 'X'};
constexpr size_t kUnicodeNameHeaderSize = 8;  // signature, count of UTF-16 units
constexpr uint8_t kInfoZipUnicodePathVersion = 1;
constexpr size_t kInfoZipUnicodePathHeaderSize = 5;  // version, CRC-32 of the name bytes

// The name from the component's own field; false when absent, or when the
// field is shorter than its count announces.
bool NameFromUnicodeField(const TDirItem& item, std::u16string& name) {
  const TExtraField* field = FindExtraField(item, kUnicodeNameFieldId);
  if (!field) return false;
  const auto& data = *field->Data;
  if (data.size() < kUnicodeNameHeaderSize ||
      std::memcmp(data.data(), kUnicodeNameSignature, sizeof kUnicodeNameSignature) != 0)
    return false;
  const uint64_t count = ReadLE32(data.data() + 4);
  if (kUnicodeNameHeaderSize + 2 * count > data.size()) return false;
  name.resize(count);
  for (uint64_t k = 0; k < count; ++k)
    name[k] = static_cast<char16_t>(ReadLE16(data.data() + kUnicodeNameHeaderSize + 2 * k));
  return true;
}

// The name from Info-ZIP's Unicode path field, trusted only while it still
// describes the stored name bytes.
bool NameFromInfoZipField(const TDirItem& item, std::string_view nameBytes, std::u16string& name) {
  const TExtraField* field = FindExtraField(item, kInfoZipUnicodePathId);
  if (!field) return false;
  const auto& data = *field->Data;
  if (data.size() < kInfoZipUnicodePathHeaderSize || data[0] != kInfoZipUnicodePathVersion)
    return false;
  TCrc32 crc;
  crc.Update(reinterpret_cast<const uint8_t*>(nameBytes.data()), nameBytes.size());
  if (crc.Value() != ReadLE32(data.data() + 1)) return false;
  name = Utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()) + 5,
                                        data.size() - kInfoZipUnicodePathHeaderSize));
  return true;
}

}  // namespace

std::u16string DecodeItemName(std::string_view nameBytes, const TDirItem& item, bool oemNames) {
  std::u16string name;
  if (NameFromUnicodeField(item, name)) return name;
  if (NameFromInfoZipField(item, nameBytes, name)) return name;
  const size_t end = nameBytes.find('\0');
  const std::string_view stored = nameBytes.substr(0, end);
  if (item.Flags & kFlagUtf8) return Utf16FromUtf8(stored);
  return oemNames ? OemToUtf16ViaAnsi(stored) : AnsiToUtf16(stored);
}

}  // namespace za
