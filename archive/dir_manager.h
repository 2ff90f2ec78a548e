#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/dir_array.h"
#include "archive/signature_scan.h"
#include "archive/stream.h"
#include "archive/zip_records.h"

namespace za {

class TZABaseArchiver;
class TBufferedReader;

// The directory of one open archive: finds the end record, follows the Zip64
// records, reads the central headers into the item list, detects a prefix in
// front of the archive, and rebuilds the list from local headers when the
// central directory cannot be used. Reads the component's options; owns
// neither the stream nor the component, which must outlive it.
class TZADirManager {
 public:
  // newArchive: the directory of a new, empty archive.
  TZADirManager(TStream& stream, TZABaseArchiver& component, bool newArchive);

  // Searches the end record backwards from the end of the file. On success
  // fills target, ArchiveComment and position. Never raises for bad data.
  bool FindEndRecord(TEndRecord& target, int64_t& position);
  // Reads the directory of an existing archive, rebuilding it from local
  // headers when needed. Raises neZip64DirEndMissing, neScanInvalidArchive,
  // EReadError, neNameHashRename.
  void ReadDirectory();
  // Replaces the item list by the items of a scan for local headers.
  // Raises neScanInvalidArchive when there is none.
  void RebuildDirectory();
  // Position of the next local header signature at or after from with a
  // whole header's room behind it, or -1. Keeps the stream position.
  int64_t FindLocalHeader(int64_t from);
  // Finds the next data descriptor signature at or after from and reads the
  // descriptor there when 16 bytes remain. True when the signature was found.
  bool FindDataDescriptor(int64_t from, TDataDescriptor& descriptor);

  TZADirArray& Items() { return items_; }
  const TZADirArray& Items() const { return items_; }
  const TEndRecord& EndRecord() const { return endRecord_; }
  const TZip64Locator& Zip64Locator() const { return zip64Locator_; }
  const TZip64EndRecord& Zip64EndRecord() const { return zip64EndRecord_; }
  bool IsZip64() const { return zip64_; }

  std::string ArchiveComment;   // bytes, unconverted
  uint64_t PrefixLength = 0;    // bytes in front of the first local header
  int64_t CentralDirStart = 0;  // first central header; the file's length after a rebuild
  // True when the list was rebuilt from local headers rather than read from
  // the central directory as it stands.
  bool DirectoryRebuilt = false;

 private:
  void ResetDirectory();
  // Reads count central headers from start (the directory ends at end).
  // False when the directory is unreadable and is to be rebuilt.
  bool ReadCentralHeaders(int64_t start, int64_t end, uint32_t count);
  // name and extra are buffers reused from one header to the next.
  void ReadOneCentralHeader(TBufferedReader& reader, int32_t index, std::string& name,
                            std::vector<uint8_t>& extra);
  // FindDataDescriptor answering the signature's position, or -1.
  int64_t LocateDataDescriptor(int64_t from, TDataDescriptor& descriptor);
  void DetectPrefixLength(int64_t position);
  void AdjustOffsets();

  TStream& stream_;
  TZABaseArchiver& component_;
  bool newArchive_;
  TZADirArray items_;
  TZADirArray updateItems_;  // used only while an update is written; stays empty
  TEndRecord endRecord_;
  TZip64Locator zip64Locator_;
  TZip64EndRecord zip64EndRecord_;
  bool zip64_ = false;
  // The scan's windows, kept from one search to the next.
  std::unique_ptr<TSignatureScanner> localHeaderScanner_;
  std::unique_ptr<TSignatureScanner> descriptorScanner_;
};

}  // namespace za
