// Finding the Zip64 records in front of the end record.
#include <algorithm>
#include <vector>

#include "archive/format/dir_manager.h"
#include "archive/format/last_byte.h"
#include "archive/format/little_endian.h"

namespace za {
namespace {

// The Zip64 end record is looked for by its signature in this many bytes
// in front of the locator: the record and any extensible data of sensible
// length.
constexpr int64_t kZip64EndRecordSearchWindow = 0x10000;

}  // namespace

bool TZADirManager::ReadZip64Locator(int64_t endRecordPosition) {
  if (endRecordPosition <= kZip64LocatorSize) return false;
  uint8_t bytes[kZip64LocatorSize];
  stream_.Seek(endRecordPosition - kZip64LocatorSize);
  stream_.ReadBuffer(bytes, sizeof bytes);
  zip64Locator_ = ParseZip64Locator(bytes);
  zip64_ = zip64Locator_.Signature == kZip64LocatorSignature;
  return zip64_;
}

bool TZADirManager::ReadZip64EndRecordAtLocatorOffset(int64_t locatorPosition) {
  const uint64_t offset = zip64Locator_.EndRecordOffset;
  if (locatorPosition <= kZip64EndRecordSize ||
      offset > static_cast<uint64_t>(stream_.Size() - kZip64EndRecordSize))
    return false;
  uint8_t bytes[kZip64EndRecordSize];
  stream_.Seek(static_cast<int64_t>(offset));
  stream_.ReadBuffer(bytes, sizeof bytes);
  zip64EndRecord_ = ParseZip64EndRecord(bytes);
  return zip64EndRecord_.Signature == kZip64EndRecordSignature;
}

int64_t TZADirManager::FindZip64EndRecordBefore(int64_t locatorPosition) {
  const int64_t windowStart = std::max<int64_t>(locatorPosition - kZip64EndRecordSearchWindow, 0);
  std::vector<uint8_t> window(static_cast<size_t>(locatorPosition - windowStart));
  stream_.Seek(windowStart);
  stream_.ReadBuffer(window.data(), static_cast<int64_t>(window.size()));
  // Backwards, from the last place a whole record fits.
  const uint8_t last = static_cast<uint8_t>(kZip64EndRecordSignature >> 24);
  int64_t searchLength =
      std::max<int64_t>(static_cast<int64_t>(window.size()) - kZip64EndRecordSize + 4, 0);
  while (searchLength > 0) {
    const uint8_t* hit = FindLastByte(window.data(), static_cast<size_t>(searchLength), last);
    if (!hit) return -1;
    const int64_t i = hit - window.data();
    searchLength = i;
    if (i < 3 || ReadLE32(hit - 3) != kZip64EndRecordSignature) continue;
    const TZip64EndRecord record = ParseZip64EndRecord(hit - 3);
    const int64_t position = windowStart + i - 3;
    // A record ends where the locator begins; signature bytes that happen
    // to lie in a name or comment of the directory do not.
    if (!Zip64EndRecordEndsAt(record, position, locatorPosition)) continue;
    zip64EndRecord_ = record;
    return position;
  }
  return -1;
}

}  // namespace za
