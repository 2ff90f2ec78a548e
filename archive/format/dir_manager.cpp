#include "archive/format/dir_manager.h"

#include <algorithm>
#include <vector>

#include "archive/errors.h"
#include "archive/format/signature_scan.h"

namespace za {
namespace {

// When the directory's place does not give the stub's length, the first
// item's local header is looked for this far behind its stored offset.
constexpr int64_t kPrefixSearchWindow = 0x10000;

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
  firstItemName_.clear();
  ArchiveComment.clear();
  DirectoryRebuilt = false;
}

const TEndRecordWindow& TZADirManager::EndWindow() {
  if (!endWindow_) endWindow_ = std::make_unique<TEndRecordWindow>(stream_);
  return *endWindow_;
}

bool TZADirManager::FindEndRecord(TEndRecord& target, int64_t& position) {
  position = -1;
  ArchiveComment.clear();
  target = TEndRecord{};
  target.Signature = 0;
  const TEndRecordWindow& window = EndWindow();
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
  bool read = false;
  try {
    read = FindEndRecord(found, p) ? ReadDirectoryOfEndRecord(found, p)
                                   : ReadDirectoryBeforeTrailingBytes();
  } catch (...) {
    endWindow_.reset();
    throw;
  }
  endWindow_.reset();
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
  const TEndRecordWindow& window = EndWindow();
  const int64_t length = window.FileLength();
  for (int64_t p = window.PreviousRecord(length); p >= 0; p = window.PreviousRecord(p)) {
    const TEndRecord record = window.RecordAt(p);
    if (p + kEndRecordSize + record.CommentLength >= length) continue;
    ResetDirectory();
    endRecord_ = record;
    TDirectoryPlace place;
    if (ReadZip64Locator(p)) {
      const int64_t locator = p - kZip64LocatorSize;
      if (!ReadZip64EndRecordAtLocatorOffset(locator)) continue;
      const auto at = static_cast<int64_t>(zip64Locator_.EndRecordOffset);
      if (!Zip64EndRecordEndsAt(zip64EndRecord_, at, locator)) continue;
      place = Zip64Place(at);
    } else {
      if (record.TotalEntries == kZip64Saturated16) continue;
      place = PlainPlace(p);
    }
    // A record whose directory does not count from the start of the file may
    // belong to an archive stored inside this one, cut after its end record.
    if (place.storedStart != static_cast<uint64_t>(place.start)) continue;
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
  place.storedStart = endRecord_.CentralDirOffset;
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
  place.storedStart = zip64EndRecord_.CentralDirOffset;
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
  if (thisDisk == 0) DetectPrefixLength(place);
  return true;
}

void TZADirManager::DetectPrefixLength(const TDirectoryPlace& place) {
  if (items_.Count() == 0) {
    PrefixLength = static_cast<uint64_t>(place.end);
    return;
  }
  AdjustOffsets(FindOffsetShift(place));
  uint64_t first = UINT64_MAX;
  for (int32_t i = 0; i < items_.Count(); ++i)
    first = std::min(first, items_.ItemAt(i).HeaderOffset());
  PrefixLength = first;
}

// The directory's place in the file against the place its end record names
// gives the stub's length in one step, whatever the items hold: their local
// sizes may be saturated (Zip64) or zero (streamed), and the first item of
// the directory need not be the first in the file. Only the first item's
// header is read to confirm it; a window behind its stored offset is
// searched only when the header is at neither place, so the file is never
// read to its end.
uint64_t TZADirManager::FindOffsetShift(const TDirectoryPlace& place) {
  const uint64_t stored = items_.ItemAt(0).HeaderOffset();
  std::vector<uint64_t> shifts;
  const auto start = static_cast<uint64_t>(place.start);
  if (start > place.storedStart) shifts.push_back(start - place.storedStart);
  shifts.push_back(0);
  for (const bool compareName : {true, false})
    for (const uint64_t shift : shifts)
      if (stored <= UINT64_MAX - shift && FirstItemHeaderAt(stored + shift, compareName))
        return shift;

  const int64_t length = stream_.Size();
  if (stored >= static_cast<uint64_t>(length)) return 0;
  const auto from = static_cast<int64_t>(stored);
  std::vector<uint8_t> window(
      static_cast<size_t>(std::min<int64_t>(length - from, kPrefixSearchWindow)));
  stream_.Seek(from);
  stream_.ReadBuffer(window.data(), static_cast<int64_t>(window.size()));
  const auto windowLength = static_cast<int64_t>(window.size());
  for (int64_t at = 0; at < windowLength;) {
    const int64_t found =
        FindSignatureInBuffer(window.data() + at, windowLength - at, kLocalHeaderSignature);
    if (found < 0) break;
    at += found;
    if (FirstItemHeaderAt(stored + static_cast<uint64_t>(at), true))
      return static_cast<uint64_t>(at);
    ++at;
  }
  return 0;
}

bool TZADirManager::FirstItemHeaderAt(uint64_t position, bool compareName) {
  const auto length = static_cast<uint64_t>(stream_.Size());
  if (position > length || length - position < kLocalHeaderSize + firstItemName_.size())
    return false;
  std::vector<uint8_t> bytes(kLocalHeaderSize + firstItemName_.size());
  stream_.Seek(static_cast<int64_t>(position));
  stream_.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  const TLocalHeader local = ParseLocalHeader(bytes.data());
  if (local.Signature != kLocalHeaderSignature && local.Signature != kAlternateLocalHeaderSignature)
    return false;
  if (!compareName) return true;
  return local.NameLength == firstItemName_.size() &&
         std::equal(firstItemName_.begin(), firstItemName_.end(), bytes.begin() + kLocalHeaderSize);
}

// Every item moves by the same distance, folders included: the stub is in
// front of all of them.
void TZADirManager::AdjustOffsets(uint64_t shift) {
  if (shift == 0) return;
  for (int32_t i = 0; i < items_.Count(); ++i) {
    TDirItem& item = items_.ItemAt(i);
    // An offset that lives in the Zip64 field, or no longer fits 32 bits once
    // raised, is kept in the Zip64 field: a wrapped 32-bit offset would point
    // at the wrong bytes.
    // An offset so large that it cannot move is damage of its own, left for
    // the item's own checks.
    if (item.HeaderOffset() > UINT64_MAX - shift) continue;
    const uint64_t raised = item.HeaderOffset() + shift;
    if (item.LocalHeaderOffset == kZip64Saturated32 || raised >= kZip64Saturated32) {
      item.LocalHeaderOffset = kZip64Saturated32;
      item.Zip64.Made().Zip64HeaderOffset = raised;
    } else {
      item.LocalHeaderOffset = static_cast<uint32_t>(raised);
    }
  }
}

}  // namespace za
