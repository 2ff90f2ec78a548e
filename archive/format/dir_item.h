#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/format/compact_name.h"
#include "archive/format/rarely_filled.h"
#include "archive/types.h"

namespace za {

// One field of an item's extra field area. Copies of a record share the data
// block; TZADirArray::StoreItem gives the stored item blocks of its own.
struct TExtraField {
  uint16_t HeaderID = 0;
  uint16_t DataSize = 0;
  std::shared_ptr<std::vector<uint8_t>> Data;
};

// The fixed 46-byte part of a central directory file header, field by field.
struct TCentralHeaderFields {
  uint32_t Signature = 0;
  uint16_t VersionMadeBy = 0;
  uint16_t VersionNeeded = 0;
  uint16_t Flags = 0;
  uint16_t Method = 0;
  uint16_t ModTime = 0;
  uint16_t ModDate = 0;
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t NameLength = 0;
  uint16_t ExtraLength = 0;
  uint16_t CommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalAttributes = 0;
  uint32_t ExternalAttributes = 0;
  uint32_t LocalHeaderOffset = 0;
};

// The values of an item's Zip64 extra field, for its saturated fields.
struct TZip64Values {
  uint64_t Zip64UncompressedSize = 0;
  uint64_t Zip64CompressedSize = 0;
  uint64_t Zip64HeaderOffset = 0;
  uint32_t Zip64DiskStart = 0;
};

// One item of an open archive. A rebuilt directory may hold millions, so the
// record is kept small: what most items leave empty sits behind a pointer.
struct TDirItem : TCentralHeaderFields {
  TCompactName Name;                   // as stored, with "/" separators
  TRarelyFilled<std::string> Comment;  // bytes, unconverted
  TRarelyFilled<std::vector<TExtraField>> ExtraFields;
  // Held only by an item with a saturated field or a Zip64 field: 0 for
  // the others.
  TRarelyHeld<TZip64Values> Zip64;
  // The one-byte fields together, so a directory of many items wastes no
  // padding between them.
  bool Selected = false;
  uint16_t ActualMethod = 0;
  TZAProcessOperation CurrentOperation = poAdd;
  TZACryptoAlgorithm EncryptionAlgorithm = caPkzipClassic;
  bool HasZip64Info = false;

  uint64_t Zip64UncompressedSize() const { return Zip64.get().Zip64UncompressedSize; }
  uint64_t Zip64CompressedSize() const { return Zip64.get().Zip64CompressedSize; }
  uint64_t Zip64HeaderOffset() const { return Zip64.get().Zip64HeaderOffset; }
  uint32_t Zip64DiskStart() const { return Zip64.get().Zip64DiskStart; }

  // The sizes and offset with Zip64 values resolved where a field is saturated.
  uint64_t PackedSize() const {
    return CompressedSize == 0xFFFFFFFFu ? Zip64CompressedSize() : CompressedSize;
  }
  uint64_t UnpackedSize() const {
    return UncompressedSize == 0xFFFFFFFFu ? Zip64UncompressedSize() : UncompressedSize;
  }
  uint64_t HeaderOffset() const {
    return LocalHeaderOffset == 0xFFFFFFFFu ? Zip64HeaderOffset() : LocalHeaderOffset;
  }
  bool IsEncrypted() const { return (Flags & 0x1) != 0; }
  // A folder by every sign it carries: a name ending with "/"; else, for an
  // item made on Unix whose attributes hold a typed mode, that mode; else the
  // folder attribute. A regular-file mode beside the folder attribute, as
  // some writers make them, is a file.
  bool IsFolder() const;
  // A folder whose sizes say it holds data: no folder can keep it, so such an
  // item fails rather than become an empty folder.
  bool IsFolderWithData() const { return IsFolder() && UnpackedSize() != 0; }
};

}  // namespace za
