#include "archive/format/extra_fields.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "archive/format/little_endian.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

// The item's Zip64 values, made when first needed. A saturated field
// without its Zip64 value is the value it holds: an item of exactly
// 4,294,967,295 bytes needs no Zip64 field.
TZip64Values& Zip64ValuesOf(TDirItem& item) {
  if (!item.Zip64.held()) {
    TZip64Values& values = item.Zip64.Made();
    values.Zip64UncompressedSize = item.UncompressedSize;
    values.Zip64CompressedSize = item.CompressedSize;
    values.Zip64HeaderOffset = item.LocalHeaderOffset;
  }
  return item.Zip64.Made();
}

// Reads the Zip64 field's values, each present only for a saturated field.
void ReadZip64Field(const std::vector<uint8_t>& data, TDirItem& item) {
  TZip64Values& values = Zip64ValuesOf(item);
  size_t offset = 0;
  auto next64 = [&](uint64_t& value) {
    if (offset + 8 <= data.size()) value = ReadLE64(data.data() + offset);
    offset += 8;
  };
  if (item.UncompressedSize == kZip64Saturated32) next64(values.Zip64UncompressedSize);
  if (item.CompressedSize == kZip64Saturated32) next64(values.Zip64CompressedSize);
  if (item.LocalHeaderOffset == kZip64Saturated32) next64(values.Zip64HeaderOffset);
  // The disk number is 4 bytes in the field; its low half is what is kept.
  if (item.DiskNumberStart == kZip64Saturated16 && offset + 2 <= data.size())
    values.Zip64DiskStart = ReadLE16(data.data() + offset);
  item.HasZip64Info = true;
}

}  // namespace

void ReadExtraFields(const uint8_t* area, size_t length, TDirItem& item) {
  item.HasZip64Info = false;
  item.Zip64.reset();
  if (item.UncompressedSize == kZip64Saturated32 || item.CompressedSize == kZip64Saturated32 ||
      item.LocalHeaderOffset == kZip64Saturated32)
    Zip64ValuesOf(item);
  // Counted first, so the item's list is allocated once at its size.
  size_t fields = 0;
  for (size_t at = 0; length - at >= kExtraFieldHeaderSize; ++fields)
    at += kExtraFieldHeaderSize +
          std::min<size_t>(ReadLE16(area + at + 2), length - at - kExtraFieldHeaderSize);
  item.ExtraFields.reserve(item.ExtraFields.size() + fields);
  size_t consumed = 0;
  while (length - consumed >= kExtraFieldHeaderSize) {
    TExtraField field;
    field.HeaderID = ReadLE16(area + consumed);
    field.DataSize = ReadLE16(area + consumed + 2);
    consumed += kExtraFieldHeaderSize;
    field.DataSize = static_cast<uint16_t>(std::min<size_t>(field.DataSize, length - consumed));
    field.Data =
        std::make_shared<std::vector<uint8_t>>(area + consumed, area + consumed + field.DataSize);
    consumed += field.DataSize;
    if (field.HeaderID == kZip64ExtraFieldId) ReadZip64Field(*field.Data, item);
    item.ExtraFields.push_back(std::move(field));
  }
}

const TExtraField* FindExtraField(const TDirItem& item, uint16_t headerId) {
  for (const auto& field : item.ExtraFields)
    if (field.HeaderID == headerId && field.Data) return &field;
  return nullptr;
}

}  // namespace za
