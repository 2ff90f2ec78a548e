#pragma once

#include <cstdint>

#include "archive/format/dir_item.h"

namespace za {

// Signatures of the ZIP records.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kAlternateLocalHeaderSignature = 0x05045C61;  // the base class's own set
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;

// Sizes of the fixed parts.
constexpr int kSignatureSize = 4;
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kDataDescriptorSize = 16;
constexpr int kEndRecordSize = 22;
constexpr int kZip64LocatorSize = 20;
constexpr int kZip64EndRecordSize = 56;  // without its extensible data
constexpr int kExtraFieldHeaderSize = 4;

// Extra field header IDs the reader interprets.
constexpr uint16_t kZip64ExtraFieldId = 0x0001;
constexpr uint16_t kUnicodeNameFieldId = 0x554E;  // the component's own "NUCX" field
constexpr uint16_t kInfoZipUnicodePathId = 0x7075;
constexpr uint16_t kAesExtraFieldId = 0x9901;
// Strong encryption, which the reader cannot decipher: known only to say so.
constexpr uint16_t kStrongEncryptionHeaderId = 0x0017;

// General purpose bit flags.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagStrongEncryption = 0x0040;  // not deciphered by the reader
constexpr uint16_t kFlagUtf8 = 0x0800;

// Saturated fields whose value is in the Zip64 extra field.
constexpr uint32_t kZip64Saturated32 = 0xFFFFFFFF;
constexpr uint16_t kZip64Saturated16 = 0xFFFF;

// End of central directory record (22 bytes; the comment follows).
struct TEndRecord {
  uint32_t Signature = kEndRecordSignature;
  uint16_t DiskNumber = 0;
  uint16_t CentralDirDisk = 0;
  uint16_t EntriesOnDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t CentralDirSize = 0;
  uint32_t CentralDirOffset = 0;
  uint16_t CommentLength = 0;
};
TEndRecord ParseEndRecord(const uint8_t* p);

// Zip64 end of central directory locator (20 bytes).
struct TZip64Locator {
  uint32_t Signature = 0;
  uint32_t EndRecordDisk = 0;
  uint64_t EndRecordOffset = 0;
  uint32_t TotalDisks = 0;
};
TZip64Locator ParseZip64Locator(const uint8_t* p);

// Zip64 end of central directory record (its first 56 bytes).
struct TZip64EndRecord {
  uint32_t Signature = 0;
  uint64_t RecordSize = 0;
  uint16_t VersionMadeBy = 0;
  uint16_t VersionNeeded = 0;
  uint32_t DiskNumber = 0;
  uint32_t CentralDirDisk = 0;
  uint64_t EntriesOnDisk = 0;
  uint64_t TotalEntries = 0;
  uint64_t CentralDirSize = 0;
  uint64_t CentralDirOffset = 0;
};
TZip64EndRecord ParseZip64EndRecord(const uint8_t* p);
// True when the record at position, by its size field, ends at end.
bool Zip64EndRecordEndsAt(const TZip64EndRecord& record, int64_t position, int64_t end);

// Local file header (30 bytes; name and extra field follow).
struct TLocalHeader {
  uint32_t Signature = 0;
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
};
TLocalHeader ParseLocalHeader(const uint8_t* p);

// Data descriptor with its signature (16 bytes).
struct TDataDescriptor {
  uint32_t Signature = 0;
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
};
TDataDescriptor ParseDataDescriptor(const uint8_t* p);

// The fixed 46 bytes of a central directory file header.
TCentralHeaderFields ParseCentralHeader(const uint8_t* p);

// The fields of the item a local header stands for, as a central header's
// would give them (the recovery scan's counterpart of ParseCentralHeader):
// the version needed stands in for the version made by, and what a local
// header lacks (comment, attributes) is left zero.
TCentralHeaderFields ItemFromLocalHeader(const TLocalHeader& local, int64_t position);

}  // namespace za
