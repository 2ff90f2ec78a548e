#include "tests/support/zip_writer.h"

#include <zlib.h>

#include <initializer_list>
#include <stdexcept>

namespace za::test {
namespace {

constexpr uint32_t kSaturated32 = 0xFFFFFFFF;

void Append16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(Bytes& out, uint32_t v) {
  Append16(out, static_cast<uint16_t>(v));
  Append16(out, static_cast<uint16_t>(v >> 16));
}
void Append64(Bytes& out, uint64_t v) {
  Append32(out, static_cast<uint32_t>(v));
  Append32(out, static_cast<uint32_t>(v >> 32));
}
void AppendBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void AppendText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

uint32_t Crc32Of(const Bytes& bytes) {
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes Deflate(const Bytes& content) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  Bytes out(deflateBound(&z, content.size()));
  z.next_in = const_cast<Bytef*>(content.data());
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

void PutLE16(Bytes& bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}
void PutLE32(Bytes& bytes, size_t at, uint32_t value) {
  PutLE16(bytes, at, static_cast<uint16_t>(value));
  PutLE16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}
void PutLE64(Bytes& bytes, size_t at, uint64_t value) {
  PutLE32(bytes, at, static_cast<uint32_t>(value));
  PutLE32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}
uint32_t GetLE32(const Bytes& bytes, size_t at) {
  return bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
         (static_cast<uint32_t>(bytes.at(at + 3)) << 24);
}

Bytes ExtraField(uint16_t headerId, const Bytes& data) {
  Bytes out;
  Append16(out, headerId);
  Append16(out, static_cast<uint16_t>(data.size()));
  AppendBytes(out, data);
  return out;
}

Bytes UnicodeNameField(const std::u16string& name) {
  Bytes data;
  AppendText(data, "NUCX");
  Append32(data, static_cast<uint32_t>(name.size()));
  for (const char16_t unit : name) Append16(data, unit);
  return ExtraField(0x554E, data);
}

Bytes InfoZipUnicodePathField(uint32_t nameCrc, const std::string& utf8Name) {
  Bytes data{1};
  Append32(data, nameCrc);
  AppendText(data, utf8Name);
  return ExtraField(0x7075, data);
}

Bytes AesField(uint8_t keyStrength, uint16_t method, uint16_t vendorVersion) {
  Bytes data;
  Append16(data, vendorVersion);
  AppendText(data, "AE");
  data.push_back(keyStrength);
  Append16(data, method);
  return ExtraField(0x9901, data);
}

ZipEntry StoredEntry(const std::string& name, const std::string& content) {
  ZipEntry entry;
  entry.name = name;
  entry.data = BytesOf(content);
  return entry;
}

ZipEntry DeflatedEntry(const std::string& name, const std::string& content) {
  ZipEntry entry;
  entry.name = name;
  entry.method = 8;
  entry.data = Deflate(BytesOf(content));
  entry.crc32 = Crc32Of(BytesOf(content));
  entry.uncompressedSize = static_cast<uint32_t>(content.size());
  return entry;
}

ZipEntry FolderEntry(const std::string& name) {
  ZipEntry entry;
  entry.name = name;
  entry.externalAttributes = 0x10;
  entry.versionNeeded = 10;
  return entry;
}

ZipWriter& ZipWriter::Add(ZipEntry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

ZipWriter& ZipWriter::Prefix(Bytes prefix, bool offsetsIncludePrefix) {
  prefix_ = std::move(prefix);
  offsetsIncludePrefix_ = offsetsIncludePrefix;
  return *this;
}

ZipWriter& ZipWriter::Comment(std::string comment) {
  comment_ = std::move(comment);
  return *this;
}

ZipWriter& ZipWriter::Zip64Records(bool on) {
  zip64Records_ = on;
  return *this;
}

namespace {

// The CRC-32 and sizes an entry's records state.
struct EntryValues {
  uint32_t crc;
  uint32_t packed;
  uint32_t unpacked;
};

EntryValues ValuesOf(const ZipEntry& e) {
  const uint32_t packed = static_cast<uint32_t>(e.data.size());
  return {e.crc32.value_or(Crc32Of(e.data)), packed, e.uncompressedSize.value_or(packed)};
}

uint16_t FlagsOf(const ZipEntry& e) { return e.dataDescriptor ? (e.flags | 0x8) : e.flags; }

// The Zip64 extra field of the given values, in front of the entry's own extra fields.
Bytes WithZip64Field(std::initializer_list<uint64_t> values, const Bytes& extra) {
  Bytes data;
  for (const uint64_t value : values) Append64(data, value);
  Bytes out = ExtraField(0x0001, data);
  AppendBytes(out, extra);
  return out;
}

// The local header, the data, and the data descriptor when the entry has one.
void AppendLocalEntry(Bytes& out, const ZipEntry& e) {
  const EntryValues v = ValuesOf(e);
  const Bytes extra = e.zip64 ? WithZip64Field({v.unpacked, v.packed}, e.localExtra) : e.localExtra;
  Append32(out, 0x04034B50);
  Append16(out, e.versionNeeded);
  Append16(out, FlagsOf(e));
  Append16(out, e.method);
  Append16(out, e.modTime);
  Append16(out, e.modDate);
  Append32(out, e.dataDescriptor ? 0 : v.crc);
  Append32(out, e.dataDescriptor ? 0 : e.zip64 ? kSaturated32 : v.packed);
  Append32(out, e.dataDescriptor ? 0 : e.zip64 ? kSaturated32 : v.unpacked);
  Append16(out, static_cast<uint16_t>(e.name.size()));
  Append16(out, static_cast<uint16_t>(extra.size()));
  AppendText(out, e.name);
  AppendBytes(out, extra);
  AppendBytes(out, e.data);
  if (e.dataDescriptor) {
    if (e.descriptorSignature) Append32(out, 0x08074B50);
    Append32(out, v.crc);
    if (e.zip64) {
      Append64(out, v.packed);
      Append64(out, v.unpacked);
    } else {
      Append32(out, v.packed);
      Append32(out, v.unpacked);
    }
  }
}

// offset: of the entry's local header, as the archive counts it.
void AppendCentralHeader(Bytes& out, const ZipEntry& e, uint64_t offset) {
  const EntryValues v = ValuesOf(e);
  const Bytes extra =
      e.zip64 ? WithZip64Field({v.unpacked, v.packed, offset}, e.centralExtra) : e.centralExtra;
  Append32(out, 0x02014B50);
  Append16(out, e.versionMadeBy);
  Append16(out, e.versionNeeded);
  Append16(out, FlagsOf(e));
  Append16(out, e.method);
  Append16(out, e.modTime);
  Append16(out, e.modDate);
  Append32(out, v.crc);
  Append32(out, e.zip64 ? kSaturated32 : v.packed);
  Append32(out, e.zip64 ? kSaturated32 : v.unpacked);
  Append16(out, static_cast<uint16_t>(e.name.size()));
  Append16(out, static_cast<uint16_t>(extra.size()));
  Append16(out, static_cast<uint16_t>(e.comment.size()));
  Append16(out, 0);
  Append16(out, e.internalAttributes);
  Append32(out, e.externalAttributes);
  Append32(out, e.zip64 ? kSaturated32 : static_cast<uint32_t>(offset));
  AppendText(out, e.name);
  AppendBytes(out, extra);
  AppendText(out, e.comment);
}

// The central directory as the end records state it.
struct Directory {
  uint64_t entries;
  uint64_t size;
  uint64_t offset;
};

void AppendZip64EndRecord(Bytes& out, const Directory& directory) {
  Append32(out, 0x06064B50);
  Append64(out, 44);
  Append16(out, 45);
  Append16(out, 45);
  Append32(out, 0);
  Append32(out, 0);
  Append64(out, directory.entries);
  Append64(out, directory.entries);
  Append64(out, directory.size);
  Append64(out, directory.offset);
}

void AppendZip64Locator(Bytes& out, uint64_t zip64EndRecordOffset) {
  Append32(out, 0x07064B50);
  Append32(out, 0);
  Append64(out, zip64EndRecordOffset);
  Append32(out, 1);
}

// saturated: the Zip64 end record holds the counts and the directory's place.
void AppendEndRecord(Bytes& out, const Directory& directory, bool saturated,
                     const std::string& comment) {
  Append32(out, 0x06054B50);
  Append16(out, 0);
  Append16(out, 0);
  const uint16_t count = saturated ? 0xFFFF : static_cast<uint16_t>(directory.entries);
  Append16(out, count);
  Append16(out, count);
  Append32(out, saturated ? kSaturated32 : static_cast<uint32_t>(directory.size));
  Append32(out, saturated ? kSaturated32 : static_cast<uint32_t>(directory.offset));
  Append16(out, static_cast<uint16_t>(comment.size()));
  AppendText(out, comment);
}

}  // namespace

ZipLayout ZipWriter::Build() const {
  ZipLayout layout;
  Bytes& out = layout.bytes;
  AppendBytes(out, prefix_);
  const uint64_t base = offsetsIncludePrefix_ ? 0 : prefix_.size();

  for (const ZipEntry& e : entries_) {
    layout.localHeaders.push_back(out.size());
    AppendLocalEntry(out, e);
  }
  layout.centralDirStart = out.size();
  for (size_t i = 0; i < entries_.size(); ++i) {
    layout.centralHeaders.push_back(out.size());
    AppendCentralHeader(out, entries_[i], layout.localHeaders[i] - base);
  }
  const Directory directory{entries_.size(), out.size() - layout.centralDirStart,
                            layout.centralDirStart - base};

  if (zip64Records_) {
    layout.zip64EndRecord = out.size();
    AppendZip64EndRecord(out, directory);
    layout.zip64Locator = out.size();
    AppendZip64Locator(out, layout.zip64EndRecord - base);
  }
  layout.endRecord = out.size();
  AppendEndRecord(out, directory, zip64Records_, comment_);
  return layout;
}

}  // namespace za::test
