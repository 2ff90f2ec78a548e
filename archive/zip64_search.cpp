// Reading the Zip64 records in front of the end record.
#include "archive/dir_manager.h"

namespace za {

// Reads the fixed-size locator that ends just before the end record. It succeeds only when the
// locator's signature matches, and it keeps that result in zip64_.
bool TZADirManager::ReadZip64Locator(int64_t endRecordPosition) {
  if (endRecordPosition <= kZip64LocatorSize) return false;
  uint8_t bytes[kZip64LocatorSize];
  stream_.Seek(endRecordPosition - kZip64LocatorSize);
  stream_.ReadBuffer(bytes, sizeof bytes);
  zip64Locator_ = ParseZip64Locator(bytes);
  zip64_ = zip64Locator_.Signature == kZip64LocatorSignature;
  return zip64_;
}

// Reads the record at the offset stored in zip64Locator_, so ReadZip64Locator must run first. The
// result comes from the record's signature alone.
bool TZADirManager::ReadZip64EndRecordAtLocatorOffset(int64_t locatorPosition) {
  if (locatorPosition <= kZip64EndRecordSize) return false;
  uint8_t bytes[kZip64EndRecordSize];
  stream_.Seek(static_cast<int64_t>(zip64Locator_.EndRecordOffset));
  stream_.ReadBuffer(bytes, sizeof bytes);
  zip64EndRecord_ = ParseZip64EndRecord(bytes);
  return zip64EndRecord_.Signature == kZip64EndRecordSignature;
}

}  // namespace za
