#include "archive/format/zip_records.h"

#include "archive/format/little_endian.h"

namespace za {

TEndRecord ParseEndRecord(const uint8_t* p) {
  TEndRecord r;
  r.Signature = ReadLE32(p + 0);
  r.DiskNumber = ReadLE16(p + 4);
  r.CentralDirDisk = ReadLE16(p + 6);
  r.EntriesOnDisk = ReadLE16(p + 8);
  r.TotalEntries = ReadLE16(p + 10);
  r.CentralDirSize = ReadLE32(p + 12);
  r.CentralDirOffset = ReadLE32(p + 16);
  r.CommentLength = ReadLE16(p + 20);
  return r;
}

TZip64Locator ParseZip64Locator(const uint8_t* p) {
  TZip64Locator r;
  r.Signature = ReadLE32(p + 0);
  r.EndRecordDisk = ReadLE32(p + 4);
  r.EndRecordOffset = ReadLE64(p + 8);
  r.TotalDisks = ReadLE32(p + 16);
  return r;
}

TZip64EndRecord ParseZip64EndRecord(const uint8_t* p) {
  TZip64EndRecord r;
  r.Signature = ReadLE32(p + 0);
  r.RecordSize = ReadLE64(p + 4);
  r.VersionMadeBy = ReadLE16(p + 12);
  r.VersionNeeded = ReadLE16(p + 14);
  r.DiskNumber = ReadLE32(p + 16);
  r.CentralDirDisk = ReadLE32(p + 20);
  r.EntriesOnDisk = ReadLE64(p + 24);
  r.TotalEntries = ReadLE64(p + 32);
  r.CentralDirSize = ReadLE64(p + 40);
  r.CentralDirOffset = ReadLE64(p + 48);
  return r;
}

bool Zip64EndRecordEndsAt(const TZip64EndRecord& record, int64_t position, int64_t end) {
  // The size field counts neither the signature nor itself.
  constexpr int64_t kUncounted = 12;
  return end - position >= kUncounted &&
         record.RecordSize == static_cast<uint64_t>(end - position - kUncounted);
}

TLocalHeader ParseLocalHeader(const uint8_t* p) {
  TLocalHeader r;
  r.Signature = ReadLE32(p + 0);
  r.VersionNeeded = ReadLE16(p + 4);
  r.Flags = ReadLE16(p + 6);
  r.Method = ReadLE16(p + 8);
  r.ModTime = ReadLE16(p + 10);
  r.ModDate = ReadLE16(p + 12);
  r.Crc32 = ReadLE32(p + 14);
  r.CompressedSize = ReadLE32(p + 18);
  r.UncompressedSize = ReadLE32(p + 22);
  r.NameLength = ReadLE16(p + 26);
  r.ExtraLength = ReadLE16(p + 28);
  return r;
}

TDataDescriptor ParseDataDescriptor(const uint8_t* p) {
  TDataDescriptor r;
  r.Signature = ReadLE32(p + 0);
  r.Crc32 = ReadLE32(p + 4);
  r.CompressedSize = ReadLE32(p + 8);
  r.UncompressedSize = ReadLE32(p + 12);
  return r;
}

TCentralHeaderFields ParseCentralHeader(const uint8_t* p) {
  TCentralHeaderFields r;
  r.Signature = ReadLE32(p + 0);
  r.VersionMadeBy = ReadLE16(p + 4);
  r.VersionNeeded = ReadLE16(p + 6);
  r.Flags = ReadLE16(p + 8);
  r.Method = ReadLE16(p + 10);
  r.ModTime = ReadLE16(p + 12);
  r.ModDate = ReadLE16(p + 14);
  r.Crc32 = ReadLE32(p + 16);
  r.CompressedSize = ReadLE32(p + 20);
  r.UncompressedSize = ReadLE32(p + 24);
  r.NameLength = ReadLE16(p + 28);
  r.ExtraLength = ReadLE16(p + 30);
  r.CommentLength = ReadLE16(p + 32);
  r.DiskNumberStart = ReadLE16(p + 34);
  r.InternalAttributes = ReadLE16(p + 36);
  r.ExternalAttributes = ReadLE32(p + 38);
  r.LocalHeaderOffset = ReadLE32(p + 42);
  return r;
}

TCentralHeaderFields ItemFromLocalHeader(const TLocalHeader& local, int64_t position) {
  TCentralHeaderFields fields;
  fields.Signature = local.Signature;
  fields.VersionMadeBy = fields.VersionNeeded = local.VersionNeeded;
  fields.Flags = local.Flags;
  fields.Method = local.Method;
  fields.ModTime = local.ModTime;
  fields.ModDate = local.ModDate;
  fields.Crc32 = local.Crc32;
  fields.CompressedSize = local.CompressedSize;
  fields.UncompressedSize = local.UncompressedSize;
  fields.NameLength = local.NameLength;
  fields.ExtraLength = local.ExtraLength;
  fields.LocalHeaderOffset = static_cast<uint32_t>(position);
  return fields;
}

}  // namespace za
