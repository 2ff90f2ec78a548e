#include "archive/dir_manager.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <vector>

#include "archive/archiver.h"
#include "archive/buffered_reader.h"
#include "archive/encryption_recognition.h"
#include "archive/errors.h"
#include "archive/extra_fields.h"
#include "archive/item_name.h"
#include "archive/little_endian.h"
#include "archive/signature_scan.h"

namespace za {
namespace {

// The end record is searched in this many bytes at the end of the file: the
// record, the longest comment, and some slack.
constexpr int64_t kEndRecordSearchWindow = 0x10040;
// Prefix detection reads the file in blocks of this size.
constexpr int64_t kPrefixSearchBlock = 10000;
constexpr uint32_t kFolderAttribute = 0x10;
// Room made ahead for the names of the name index, per item at most.
constexpr uint64_t kNameUnitsReserved = 256;

}  // namespace

TZADirManager::TZADirManager(TStream& stream, TZABaseArchiver& component, bool newArchive)
    : stream_(stream), component_(component), newArchive_(newArchive) {
  ResetDirectory();
  if (newArchive_) component_.VolumeNumberInfo.FirstVolume = true;
}

void TZADirManager::ResetDirectory() {
  items_.ClearItems();
  localHeaderScanner_.reset();
  descriptorScanner_.reset();
  endRecord_ = TEndRecord{};
  zip64_ = false;
  ArchiveComment.clear();
  DirectoryRebuilt = false;
}

bool TZADirManager::FindEndRecord(TEndRecord& target, int64_t& position) {
  position = -1;
  ArchiveComment.clear();
  target = TEndRecord{};
  target.Signature = 0;
  const int64_t length = stream_.Size();
  const int64_t windowSize = std::min(length, kEndRecordSearchWindow);
  if (windowSize < kEndRecordSize) return false;
  const int64_t windowStart = length - windowSize;
  std::vector<uint8_t> window(static_cast<size_t>(windowSize));
  stream_.Seek(windowStart);
  stream_.ReadBuffer(window.data(), windowSize);

  // Backwards from the end: the nearest record whose comment runs exactly to
  // the end of the file wins. memrchr finds each candidate's last signature byte.
  const uint8_t last = static_cast<uint8_t>(kEndRecordSignature >> 24);
  size_t searchLength = window.size();
  while (searchLength > 0) {
    const auto* hit = static_cast<const uint8_t*>(memrchr(window.data(), last, searchLength));
    if (!hit) break;
    const int64_t i = hit - window.data();
    searchLength = static_cast<size_t>(i);
    if (i < 3 || ReadLE32(hit - 3) != kEndRecordSignature) continue;
    const int64_t p = windowStart + i - 3;
    if (length - p < kEndRecordSize) continue;
    target = ParseEndRecord(window.data() + (i - 3));
    if (target.CommentLength != length - (p + kEndRecordSize)) continue;
    position = p;
    const auto* comment = window.data() + (i - 3) + kEndRecordSize;
    ArchiveComment.assign(reinterpret_cast<const char*>(comment), target.CommentLength);
    return true;
  }
  return false;
}

void TZADirManager::ReadDirectory() {
  ResetDirectory();
  PrefixLength = 0;
  TEndRecord found;
  int64_t p = -1;
  if (!FindEndRecord(found, p)) {
    RebuildDirectory();
    return;
  }
  endRecord_ = found;

  if (p > kZip64LocatorSize) {
    uint8_t bytes[kZip64LocatorSize];
    stream_.Seek(p - kZip64LocatorSize);
    stream_.ReadBuffer(bytes, sizeof bytes);
    zip64Locator_ = ParseZip64Locator(bytes);
    if (zip64Locator_.Signature == kZip64LocatorSignature) {
      zip64_ = true;
      p -= kZip64LocatorSize;
    }
  }
  if (zip64_) {
    bool present = false;
    if (p > kZip64EndRecordSize) {
      uint8_t bytes[kZip64EndRecordSize];
      stream_.Seek(static_cast<int64_t>(zip64Locator_.EndRecordOffset));
      stream_.ReadBuffer(bytes, sizeof bytes);
      zip64EndRecord_ = ParseZip64EndRecord(bytes);
      present = zip64EndRecord_.Signature == kZip64EndRecordSignature;
    }
    if (!present) throw EZAException::CreateByCode(neZip64DirEndMissing, nullptr);
    p -= kZip64EndRecordSize;
  } else if (endRecord_.TotalEntries == 0xFFFF) {
    RebuildDirectory();
    return;
  }

  // Disk numbers matter only to multi-volume archives, except that a prefix
  // is looked for on disk 0 only.
  uint32_t thisDisk = endRecord_.DiskNumber;
  if (thisDisk == 0xFFFF) thisDisk = zip64_ ? zip64Locator_.TotalDisks - 1 : 0;

  // A Zip64 size beyond the record's position gives a start before the
  // file, which ReadCentralHeaders rejects.
  const int64_t start = zip64_ ? (zip64EndRecord_.CentralDirSize > static_cast<uint64_t>(p)
                                      ? -1
                                      : p - static_cast<int64_t>(zip64EndRecord_.CentralDirSize))
                               : p - static_cast<int32_t>(endRecord_.CentralDirSize);
  const uint32_t count =
      zip64_ ? static_cast<uint32_t>(zip64EndRecord_.TotalEntries) : endRecord_.TotalEntries;
  if (!ReadCentralHeaders(start, p, count)) {
    RebuildDirectory();
    return;
  }
  if (!component_.RecoverDamagedArchives) {
    uint64_t packed = 0;
    for (int32_t i = 0; i < items_.Count(); ++i) packed += items_.ItemAt(i).PackedSize();
    if (packed > static_cast<uint64_t>(stream_.Size()))
      throw EZAException::CreateByCode(neSizesExceedArchive, nullptr);
  }
  if (thisDisk == 0) DetectPrefixLength(p);
  AdjustOffsets();
}

bool TZADirManager::ReadCentralHeaders(int64_t start, int64_t end, uint32_t count) {
  // Every central header takes at least 46 bytes: a count the directory
  // cannot hold makes it unreadable, found before anything is allocated.
  if (start < 0 || end < start ||
      static_cast<uint64_t>(count) * kCentralHeaderSize > static_cast<uint64_t>(end - start)) {
    if (!component_.RecoverDamagedArchives) throw EReadError();
    return false;
  }
  items_.SetItemCount(static_cast<int32_t>(count));
  // A name takes no more UTF-16 units than its header has bytes after the
  // fixed part; room the names do not use is never touched.
  const uint64_t nameRoom = static_cast<uint64_t>(end - start) - uint64_t{count} * kCentralHeaderSize;
  items_.NameIndex.Reserve(count, static_cast<size_t>(
                                      std::min<uint64_t>(nameRoom, uint64_t{count} * kNameUnitsReserved)));
  CentralDirStart = start;
  TBufferedReader reader(stream_, start);
  std::string name;
  std::vector<uint8_t> extra;
  try {
    for (uint32_t i = 0; i < count; ++i)
      ReadOneCentralHeader(reader, static_cast<int32_t>(i), name, extra);
  } catch (const std::exception&) {
    if (!component_.RecoverDamagedArchives) throw;
    items_.ClearItems();
    return false;
  }
  return true;
}

void TZADirManager::ReadOneCentralHeader(TBufferedReader& reader, int32_t index,
                                         std::string& name, std::vector<uint8_t>& extra) {
  TDirItem& item = items_.ItemAt(index);
  uint8_t fixed[kCentralHeaderSize];
  reader.ReadBuffer(fixed, sizeof fixed);
  static_cast<TCentralHeaderFields&>(item) = ParseCentralHeader(fixed);

  name.resize(item.NameLength);
  reader.ReadBuffer(name.data(), item.NameLength);
  extra.resize(item.ExtraLength);
  reader.ReadBuffer(extra.data(), item.ExtraLength);
  ReadExtraFields(extra.data(), extra.size(), item, TTrailingExtraBytes::Unreadable);
  RecognizeEncryption(item);
  items_.RenameItem(index, DecodeItemName(name, item, component_.Options.OEMFileNames));

  item.Comment.assign(item.CommentLength, '\0');
  reader.ReadBuffer(item.Comment.data(), item.CommentLength);
}

void TZADirManager::DetectPrefixLength(int64_t position) {
  if (endRecord_.TotalEntries == 0 || items_.Count() == 0) {
    PrefixLength = static_cast<uint64_t>(position);
    return;
  }
  const TDirItem& first = items_.ItemAt(0);
  const uint64_t start = first.HeaderOffset();
  const int64_t length = stream_.Size();
  if (start >= static_cast<uint64_t>(length)) return;
  TSignatureScanner scanner(stream_, kLocalHeaderSignature, kPrefixSearchBlock);
  int64_t s = static_cast<int64_t>(start);
  while (s < length) {
    const int64_t f = scanner.Find(s);
    if (f < 0) return;
    if (length - f >= kLocalHeaderSize) {
      uint8_t bytes[kLocalHeaderSize];
      stream_.Seek(f);
      stream_.ReadBuffer(bytes, sizeof bytes);
      const TLocalHeader local = ParseLocalHeader(bytes);
      const bool nameFits = length - (f + kLocalHeaderSize) >= local.NameLength;
      const bool sameItem =
          f == 0 ||
          (local.Crc32 == first.Crc32 && local.VersionNeeded == first.VersionNeeded &&
           local.Method == first.Method && local.ModTime == first.ModTime &&
           local.ModDate == first.ModDate && local.CompressedSize == first.CompressedSize &&
           local.UncompressedSize == first.UncompressedSize);
      if (nameFits && sameItem) {
        PrefixLength = static_cast<uint64_t>(f);
        return;
      }
    }
    s = f + 1;
  }
}

void TZADirManager::AdjustOffsets() {
  int32_t first = 0;
  while (first < items_.Count() && items_.ItemAt(first).CompressedSize == 0) ++first;
  if (first == items_.Count() || items_.ItemAt(first).HeaderOffset() >= PrefixLength) return;
  for (int32_t i = 0; i < items_.Count(); ++i) {
    TDirItem& item = items_.ItemAt(i);
    if (item.ExternalAttributes & kFolderAttribute) continue;
    // An offset that lives in the Zip64 field, or no longer fits 32 bits once
    // raised, is kept in the Zip64 field: a wrapped 32-bit offset would point
    // at the wrong bytes.
    const uint64_t raised = item.HeaderOffset() + PrefixLength;
    if (item.LocalHeaderOffset == kZip64Saturated32 || raised >= kZip64Saturated32) {
      item.LocalHeaderOffset = kZip64Saturated32;
      item.Zip64HeaderOffset = raised;
    } else {
      item.LocalHeaderOffset = static_cast<uint32_t>(raised);
    }
  }
}

}  // namespace za
