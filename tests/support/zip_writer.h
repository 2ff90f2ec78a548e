#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/os/file_attributes.h"
#include "archive/types.h"

namespace za::test {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& text);
uint32_t Crc32Of(const Bytes& bytes);
// Raw deflate (no zlib header), as ZIP entries store it.
Bytes Deflate(const Bytes& content);

// Little-endian byte edits of a built archive.
void PutLE16(Bytes& bytes, size_t at, uint16_t value);
void PutLE32(Bytes& bytes, size_t at, uint32_t value);
void PutLE64(Bytes& bytes, size_t at, uint64_t value);
uint32_t GetLE32(const Bytes& bytes, size_t at);

// One extra field: header ID, data size, data.
Bytes ExtraField(uint16_t headerId, const Bytes& data);
// The component's own Unicode name field ("NUCX", UTF-16 units).
Bytes UnicodeNameField(const std::u16string& name);
// Info-ZIP's Unicode path field, with the CRC-32 of the stored name bytes.
Bytes InfoZipUnicodePathField(uint32_t nameCrc, const std::string& utf8Name);
// The AES extra field (vendor version, "AE", key strength 1-3, real method).
Bytes AesField(uint8_t keyStrength, uint16_t method, uint16_t vendorVersion = 2);

// One entry as it is written: every field can be chosen, including values
// that contradict each other. Unset optionals take what the data implies.
struct ZipEntry {
  std::string name;  // raw name bytes
  Bytes data;        // the stored bytes (already compressed or enciphered)
  uint16_t method = 0;
  uint16_t flags = 0;
  uint16_t versionMadeBy = 20;
  uint16_t versionNeeded = 20;
  uint16_t modTime = 0x6000;                 // 12:00:00
  uint16_t modDate = 0x5821;                 // 2024-01-01
  std::optional<uint32_t> crc32;             // default: CRC-32 of data
  std::optional<uint32_t> uncompressedSize;  // default: data size
  uint32_t externalAttributes = faArchive;
  uint16_t internalAttributes = 0;
  Bytes localExtra;
  Bytes centralExtra;
  std::string comment;
  // Sets flag bit 3, writes zero CRC and sizes in the local header and a
  // 16-byte descriptor (with or without its signature) after the data.
  bool dataDescriptor = false;
  bool descriptorSignature = true;
  // Saturates sizes and offset in the central header (sizes in the local
  // header) and puts them in Zip64 extra fields; a descriptor then holds
  // 64-bit sizes.
  bool zip64 = false;
};

// A stored entry of content, or a deflated one.
ZipEntry StoredEntry(const std::string& name, const std::string& content);
ZipEntry DeflatedEntry(const std::string& name, const std::string& content);
ZipEntry FolderEntry(const std::string& name);

// Where the records of a built archive are.
struct ZipLayout {
  Bytes bytes;
  std::vector<size_t> localHeaders;
  std::vector<size_t> centralHeaders;
  size_t centralDirStart = 0;
  size_t zip64EndRecord = 0;  // 0 when none is written
  size_t zip64Locator = 0;
  size_t endRecord = 0;
};

// A test-only ZIP writer for well-formed and malformed layouts.
class ZipWriter {
 public:
  ZipWriter& Add(ZipEntry entry);
  // Bytes in front of the archive; offsets include them only when told.
  ZipWriter& Prefix(Bytes prefix, bool offsetsIncludePrefix);
  ZipWriter& Comment(std::string comment);
  // Writes the Zip64 end record and locator, and saturates the end record.
  ZipWriter& Zip64Records(bool on = true);

  ZipLayout Build() const;

 private:
  std::vector<ZipEntry> entries_;
  Bytes prefix_;
  bool offsetsIncludePrefix_ = true;
  std::string comment_;
  bool zip64Records_ = false;
};

// The four bytes a record signature is stored as.
inline std::string SignatureBytes(uint32_t signature) {
  return {static_cast<char>(signature), static_cast<char>(signature >> 8),
          static_cast<char>(signature >> 16), static_cast<char>(signature >> 24)};
}

// "Version made by" of an item made on Unix (host in the high byte, version
// 2.0), and its external attributes: the file's st_mode in the high 16 bits,
// the MS-DOS attribute byte in the low ones.
constexpr uint16_t kMadeOnUnix = (kHostUnix << 8) | 20;
constexpr uint32_t UnixExternalAttributes(uint32_t mode, uint32_t dosAttributes) {
  return (mode << 16) | dosAttributes;
}

// End record field offsets, for byte edits.
constexpr size_t kEndEntriesOnDisk = 8;
constexpr size_t kEndTotalEntries = 10;
constexpr size_t kEndCentralDirSize = 12;
constexpr size_t kEndCentralDirOffset = 16;
constexpr size_t kEndCommentLength = 20;
// Zip64 end record and locator field offsets.
constexpr size_t kZip64EndTotalEntries = 32;
constexpr size_t kZip64EndCentralDirSize = 40;
constexpr size_t kZip64LocatorEndRecordOffset = 8;
// Central header field offsets.
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralCompressedSize = 20;
constexpr size_t kCentralUncompressedSize = 24;
constexpr size_t kCentralNameLength = 28;
constexpr size_t kCentralExtraLength = 30;
constexpr size_t kCentralLocalOffset = 42;
// Local header field offsets.
constexpr size_t kLocalCompressedSize = 18;
constexpr size_t kLocalUncompressedSize = 22;
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalExtraLength = 28;

}  // namespace za::test
