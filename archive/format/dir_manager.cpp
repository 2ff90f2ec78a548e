#include "archive/format/dir_manager.h"

#include "archive/errors.h"
#include "archive/format/end_record_window.h"
#include "archive/format/signature_scan.h"

namespace za {
namespace {

// Prefix detection reads the file in blocks of this size.
constexpr int64_t kPrefixSearchBlock = 10000;

}  // namespace

TZADirManager::TZADirManager(TStream& stream, const TDirectoryOptions& options)
    : stream_(stream), options_(options) {
  ResetDirectory();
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
  const TEndRecordWindow window(stream_);
  const int64_t length = window.FileLength();
  // The nearest record whose comment runs exactly to the end of the file.
  for (int64_t p = window.PreviousRecord(length); p >= 0; p = window.PreviousRecord(p)) {
    target = window.RecordAt(p);
    if (target.CommentLength != length - (p + kEndRecordSize)) continue;
    position = p;
    ArchiveComment = window.CommentAt(p, target.CommentLength);
    return true;
  }
  return false;
}

void TZADirManager::ReadDirectory() {
  ResetDirectory();
  PrefixLength = 0;
  TEndRecord found;
  int64_t p = -1;
  const bool read = FindEndRecord(found, p) ? ReadDirectoryOfEndRecord(found, p)
                                            : ReadDirectoryBeforeTrailingBytes();
  if (!read) RebuildDirectory();
}

bool TZADirManager::ReadDirectoryOfEndRecord(const TEndRecord& record, int64_t position) {
  endRecord_ = record;
  if (!ReadZip64Locator(position)) {
    if (endRecord_.TotalEntries == kZip64Saturated16) return false;
    return ReadDirectoryAt(PlainPlace(position), THeaderCheck::AsStored);
  }
  const int64_t locator = position - kZip64LocatorSize;
  // Found where the locator says, the record is taken to be the 56 bytes in
  // front of the locator: extensible data after them is not looked at.
  if (ReadZip64EndRecordAtLocatorOffset(locator))
    return ReadDirectoryAt(Zip64Place(locator - kZip64EndRecordSize), THeaderCheck::AsStored);

  // Not where the locator says, as when bytes in front of the archive are
  // not counted in it: the record's own signature finds it.
  const int64_t zip64EndRecord = FindZip64EndRecordBefore(locator);
  if (zip64EndRecord >= 0 && ReadDirectoryAt(Zip64Place(zip64EndRecord), THeaderCheck::Signed))
    return true;
  // Locator bytes that end the last item's name or comment belong to an
  // archive without Zip64 records, which its end record describes alone.
  zip64_ = false;
  const bool needsZip64 = endRecord_.TotalEntries == kZip64Saturated16 ||
                          endRecord_.CentralDirSize == kZip64Saturated32 ||
                          endRecord_.CentralDirOffset == kZip64Saturated32;
  if (!needsZip64 && ReadDirectoryAt(PlainPlace(position), THeaderCheck::Signed)) return true;
  if (!options_.RecoverDamagedArchives)
    throw EZAException::CreateByCode(neZip64DirEndMissing, nullptr);
  return false;
}

bool TZADirManager::ReadDirectoryBeforeTrailingBytes() {
  const TEndRecordWindow window(stream_);
  const int64_t length = window.FileLength();
  for (int64_t p = window.PreviousRecord(length); p >= 0; p = window.PreviousRecord(p)) {
    const TEndRecord record = window.RecordAt(p);
    if (p + kEndRecordSize + record.CommentLength >= length) continue;
    ResetDirectory();
    endRecord_ = record;
    TDirectoryPlace place;
    uint64_t storedStart = 0;
    if (ReadZip64Locator(p)) {
      const int64_t locator = p - kZip64LocatorSize;
      if (!ReadZip64EndRecordAtLocatorOffset(locator)) continue;
      const auto at = static_cast<int64_t>(zip64Locator_.EndRecordOffset);
      if (!Zip64EndRecordEndsAt(zip64EndRecord_, at, locator)) continue;
      place = Zip64Place(at);
      storedStart = zip64EndRecord_.CentralDirOffset;
    } else {
      if (record.TotalEntries == kZip64Saturated16) continue;
      place = PlainPlace(p);
      storedStart = record.CentralDirOffset;
    }
    // A record whose directory does not count from the start of the file may
    // belong to an archive stored inside this one, cut after its end record.
    if (storedStart != static_cast<uint64_t>(place.start)) continue;
    // Only this record's directory is read: records planted by the thousand
    // must not each cost a read of the directory.
    if (!ReadDirectoryAt(place, THeaderCheck::Signed)) break;
    ArchiveComment = window.CommentAt(p, record.CommentLength);
    return true;
  }
  ResetDirectory();
  return false;
}

TZADirManager::TDirectoryPlace TZADirManager::PlainPlace(int64_t endRecordPosition) const {
  TDirectoryPlace place;
  place.start = endRecordPosition - static_cast<int32_t>(endRecord_.CentralDirSize);
  place.end = endRecordPosition;
  place.count = endRecord_.TotalEntries;
  place.countWraps = true;
  return place;
}

TZADirManager::TDirectoryPlace TZADirManager::Zip64Place(int64_t zip64EndRecordPosition) const {
  TDirectoryPlace place;
  // A size beyond the record's position gives a start before the file,
  // which ReadCentralHeaders rejects.
  const uint64_t size = zip64EndRecord_.CentralDirSize;
  place.start = size > static_cast<uint64_t>(zip64EndRecordPosition)
                    ? -1
                    : zip64EndRecordPosition - static_cast<int64_t>(size);
  place.end = zip64EndRecordPosition;
  place.count = static_cast<uint32_t>(zip64EndRecord_.TotalEntries);
  return place;
}

bool TZADirManager::ReadDirectoryAt(const TDirectoryPlace& place, THeaderCheck check) {
  if (!ReadCentralHeaders(place, check)) return false;
  if (!options_.RecoverDamagedArchives) {
    uint64_t packed = 0;
    for (int32_t i = 0; i < items_.Count(); ++i) packed += items_.ItemAt(i).PackedSize();
    if (packed > static_cast<uint64_t>(stream_.Size()))
      throw EZAException::CreateByCode(neSizesExceedArchive, nullptr);
  }
  // Disk numbers matter only to multi-volume archives, except that a prefix
  // is looked for on disk 0 only.
  uint32_t thisDisk = endRecord_.DiskNumber;
  if (thisDisk == kZip64Saturated16) thisDisk = zip64_ ? zip64Locator_.TotalDisks - 1 : 0;
  if (thisDisk == 0) DetectPrefixLength(place.end);
  AdjustOffsets();
  return true;
}

void TZADirManager::DetectPrefixLength(int64_t position) {
  if (items_.Count() == 0) {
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

// The offsets lack the prefix only when the first item's header was found
// behind the place its own offset names, and then by the distance between the
// two. The first item of the directory need not be the first in the file: an
// item stored in front of it (whose offset is below the prefix) is no sign
// of bytes the offsets do not count.
void TZADirManager::AdjustOffsets() {
  if (items_.Count() == 0) return;
  const uint64_t stored = items_.ItemAt(0).HeaderOffset();
  if (PrefixLength <= stored) return;
  const uint64_t shift = PrefixLength - stored;
  for (int32_t i = 0; i < items_.Count(); ++i) {
    TDirItem& item = items_.ItemAt(i);
    if (item.ExternalAttributes & faDirectory) continue;
    // An offset that lives in the Zip64 field, or no longer fits 32 bits once
    // raised, is kept in the Zip64 field: a wrapped 32-bit offset would point
    // at the wrong bytes.
    const uint64_t raised = item.HeaderOffset() + shift;
    if (item.LocalHeaderOffset == kZip64Saturated32 || raised >= kZip64Saturated32) {
      item.LocalHeaderOffset = kZip64Saturated32;
      item.Zip64HeaderOffset = raised;
    } else {
      item.LocalHeaderOffset = static_cast<uint32_t>(raised);
    }
  }
}

}  // namespace za
