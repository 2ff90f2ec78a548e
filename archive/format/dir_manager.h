#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/format/dir_array.h"
#include "archive/format/end_record_window.h"
#include "archive/format/signature_scan.h"
#include "archive/format/zip_records.h"
#include "archive/stream.h"
#include "archive/types.h"

namespace za {

class TBufferedReader;

// The component's settings that reading the directory follows.
struct TDirectoryOptions {
  // A directory that cannot be used is rebuilt from local headers; else
  // reading it raises.
  bool RecoverDamagedArchives = true;
  bool OEMFileNames = true;  // header names are in the OEM code page
  // Anything but smNone refuses a rebuild: the local headers of one volume
  // are not the archive's.
  TZASpanningMode SpanningMode = smNone;
};

// The directory of one open archive: finds the end record, follows the Zip64
// records, reads the central headers into the item list, detects a prefix in
// front of the archive, and rebuilds the list from local headers when the
// central directory cannot be used. Does not own the stream, which must
// outlive it.
class TZADirManager {
 public:
  TZADirManager(TStream& stream, const TDirectoryOptions& options);

  // Searches the end record backwards from the end of the file. On success
  // fills target, ArchiveComment and position. Never raises for bad data.
  // The last bytes of the file are read once and kept until the next
  // ReadDirectory has used them: opening searches once to probe and again
  // to read.
  bool FindEndRecord(TEndRecord& target, int64_t& position);
  // Reads the directory of an existing archive, rebuilding it from local
  // headers when needed. Raises neScanInvalidArchive, neNameHashRename, and
  // with RecoverDamagedArchives clear neZip64DirEndMissing and EReadError.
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
  // Where a central directory lies and how many headers its end record
  // counts.
  struct TDirectoryPlace {
    int64_t start = 0;
    int64_t end = 0;  // the end record, or the Zip64 end record
    uint32_t count = 0;
    // Where the end record, or the Zip64 end record, says the directory
    // starts: counted from the start of the archive, which a stub in front
    // of it moves.
    uint64_t storedStart = 0;
    // An end record's 16-bit count: a writer that ran past 65,535 items
    // stores the true count modulo 65,536.
    bool countWraps = false;
  };
  // How far the headers of a directory are trusted.
  enum class THeaderCheck {
    // As the end record found places them: the counted headers are taken as
    // they stand when each carries its signature; only more headers than
    // counted, or counted headers that run past the directory, make it
    // unreadable.
    AsStored,
    // For a directory found by a further search: besides, the count agrees
    // and the headers fill the directory exactly.
    Signed,
  };

  void ResetDirectory();
  // The last bytes of the file, read when first needed.
  const TEndRecordWindow& EndWindow();
  // The directory of the end record at position, with the Zip64 records
  // when a locator is in front of it. False when it is to be rebuilt.
  bool ReadDirectoryOfEndRecord(const TEndRecord& record, int64_t position);
  // For a file whose end record is followed by bytes after its comment:
  // the directory of the nearest such record that counts its directory from
  // the start of the file, when that directory checks out. False otherwise.
  bool ReadDirectoryBeforeTrailingBytes();
  // Reads the locator in front of the end record at position, if any.
  bool ReadZip64Locator(int64_t endRecordPosition);
  // Reads the Zip64 end record where the locator says. False when it is not
  // there (no signature, or not within the file).
  bool ReadZip64EndRecordAtLocatorOffset(int64_t locatorPosition);
  // Looks for the Zip64 end record by its own signature: a record whose size
  // makes it end where the locator begins. Its position, or -1.
  int64_t FindZip64EndRecordBefore(int64_t locatorPosition);
  TDirectoryPlace PlainPlace(int64_t endRecordPosition) const;
  TDirectoryPlace Zip64Place(int64_t zip64EndRecordPosition) const;
  // Reads the directory at place and finishes it (prefix, offsets). False
  // when it is unreadable and is to be rebuilt.
  bool ReadDirectoryAt(const TDirectoryPlace& place, THeaderCheck check);
  // Reads the headers of the directory at place into the item list: the
  // counted ones, then any that follow them within the directory. False,
  // with the list empty, when the directory is unreadable or the headers
  // present disagree with the count.
  bool ReadCentralHeaders(const TDirectoryPlace& place, THeaderCheck check);
  // name and extra are buffers reused from one header to the next.
  void ReadOneCentralHeader(TBufferedReader& reader, int32_t index, std::string& name,
                            std::vector<uint8_t>& extra);
  // Adds the item of the local header at position, reading its name and
  // extra fields from behind the header as far as the file's length holds
  // them; a name read moves namesEnd to its end.
  TDirItem& AddLocalItem(const TLocalHeader& local, int64_t position, int64_t length,
                         int64_t& namesEnd);
  // FindDataDescriptor answering the signature's position, or -1.
  int64_t LocateDataDescriptor(int64_t from, TDataDescriptor& descriptor);
  // Finds how far the local headers lie behind the places the offsets
  // name (a stub the offsets do not count), raises every offset by that,
  // and sets PrefixLength.
  void DetectPrefixLength(const TDirectoryPlace& place);
  // The distance from the first item's stored offset to its local header:
  // the one the directory's own place implies, else none, else the nearest
  // header of its name in a bounded window behind the offset. 0 when no
  // header is found.
  uint64_t FindOffsetShift(const TDirectoryPlace& place);
  // True when a local header with the first item's name lies at position.
  bool FirstItemHeaderAt(uint64_t position, bool compareName);
  void AdjustOffsets(uint64_t shift);

  TStream& stream_;
  const TDirectoryOptions options_;
  TZADirArray items_;
  TEndRecord endRecord_;
  TZip64Locator zip64Locator_;
  TZip64EndRecord zip64EndRecord_;
  bool zip64_ = false;
  // The stored name bytes of the directory's first item, which find its
  // local header.
  std::string firstItemName_;
  std::unique_ptr<TEndRecordWindow> endWindow_;
  // The scan's windows, kept from one search to the next.
  std::unique_ptr<TSignatureScanner> localHeaderScanner_;
  std::unique_ptr<TSignatureScanner> descriptorScanner_;
};

}  // namespace za
