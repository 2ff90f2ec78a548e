// Entry data decoding: from an item's local header to its checked content.
#include "archive/decoding/decode.h"

#include <algorithm>
#include <limits>

#include "archive/archiver.h"
#include "archive/crypto/item_decryption.h"
#include "archive/decoding/chunk_loop.h"
#include "archive/decoding/inflater.h"
#include "archive/decoding/read_ahead_stream.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

// Progress total of an empty item, so that its fraction stays defined.
constexpr int64_t kEmptyItemProgressTotal = 2;
constexpr double kPercent = 100.0;

// The block read at an item's local header: its header, name and extra field
// and, for an item of up to about this size, all of its data.
constexpr int64_t kItemReadAheadSize = 65536;

// The local name and extra field are as a rule those of the central header,
// but the local extra field may be longer (a timestamp or owner field that the
// central one shortens); the read-ahead leaves room for that.
constexpr int64_t kLocalExtraAllowance = 256;

// Connects the chunk loop to the component: progress events, the disk-full
// question and the cancel flag.
class TComponentDecodeTarget : public TDecodeTarget {
 public:
  TComponentDecodeTarget(TZABaseArchiver& archiver, TStream& out, const TDirItem& item)
      : archiver_(archiver), out_(out), item_(item) {}

  void ReportProgress(int64_t itemBytesDone) override {
    archiver_.ItemBytesDone = itemBytesDone;
    const double fraction =
        static_cast<double>(itemBytesDone) / static_cast<double>(archiver_.ItemBytesTotal);
    bool cancel = false;
    archiver_.DoFileProgress(item_.Name, item_.CurrentOperation, fraction * kPercent, ppProcess,
                             cancel);
    if (cancel) {
      archiver_.OperationCancelled = true;
      return;
    }
    // A lone ExtractItemToStream has no selection to count against.
    const double items = std::max(archiver_.SelectedCount, 1);
    archiver_.DoOverallProgress(item_.CurrentOperation, ppProcess,
                                (fraction + archiver_.ProcessedCount) / items * kPercent, cancel);
    if (cancel) archiver_.OperationCancelled = true;
  }

  bool WriteDecoded(const uint8_t* data, size_t count) override {
    // Output beyond the declared size fails the size check anyway; stopping
    // here keeps a small item that inflates to gigabytes from filling the disk.
    written_ += static_cast<int64_t>(count);
    if (written_ > declaredSize_ && !archiver_.ExtractCorruptedFiles) {
      overflowed_ = true;
      return false;
    }
    return za::WriteDecoded(archiver_, out_, data, count);
  }

  bool Cancelled() const override { return archiver_.OperationCancelled || overflowed_; }

 private:
  TZABaseArchiver& archiver_;
  TStream& out_;
  const TDirItem& item_;
  const int64_t declaredSize_ = static_cast<int64_t>(
      std::min<uint64_t>(item_.UnpackedSize(), std::numeric_limits<int64_t>::max()));
  int64_t written_ = 0;
  bool overflowed_ = false;
};

// The decryption step of the chunk loop.
class TDecryptionStage : public TChunkDecipher {
 public:
  explicit TDecryptionStage(TItemDecryption& decryption) : decryption_(decryption) {}
  void DecryptChunk(uint8_t* data, size_t count) override { decryption_.DecryptChunk(data, count); }

 private:
  TItemDecryption& decryption_;
};

// Reads the local header and moves past its name and extra field. Nothing
// in it is checked: sizes, CRC-32 and method come from the central record.
TLocalHeader ReadLocalHeader(TStream& archive) {
  uint8_t bytes[kLocalHeaderSize];
  archive.ReadBuffer(bytes, kLocalHeaderSize);
  const TLocalHeader header = ParseLocalHeader(bytes);
  archive.Seek(archive.Position() + header.NameLength + header.ExtraLength);
  return header;
}

// How much to read at once from the item's local header: header, name, extra
// field and data when they fit the read-ahead block, else its first part;
// never past the start of the central directory, except that the header is
// always read whole.
int64_t ReadAheadLength(const TDirItem& item, uint64_t declaredPacked, int64_t room) {
  const int64_t local =
      kLocalHeaderSize + item.NameLength + item.ExtraLength + kLocalExtraAllowance;
  const uint64_t whole = local + std::min<uint64_t>(declaredPacked, kItemReadAheadSize);
  const int64_t wanted = static_cast<int64_t>(std::min<uint64_t>(whole, kItemReadAheadSize));
  return std::max<int64_t>(kLocalHeaderSize, std::min(wanted, room));
}

// Decodes dataSize bytes of packed data from the archive's position into out
// and checks the result: its size, then its authentication code (AES) or its
// CRC-32. True when the item passed (or was skipped).
bool DecodeAndCheck(TZABaseArchiver& archiver, TStream& archive, int64_t dataSize, TStream& out,
                    const TDirItem& item, TItemDecryption& decryption) {
  TDecryptionStage decryptionStage(decryption);
  TComponentDecodeTarget target(archiver, out, item);
  TDecodeTally tally;
  archiver.ItemBytesDone = 0;
  // One the inflate library refused to set up is tried afresh for each item.
  if (item.ActualMethod == kMethodDeflated &&
      (!archiver.KeptInflater || !archiver.KeptInflater->Ready()))
    archiver.KeptInflater = std::make_unique<TInflater>();
  if (!DecodeChunks(archive, dataSize, item.ActualMethod,
                    decryption.Encrypted() ? &decryptionStage : nullptr, target, tally,
                    archiver.KeptInflater.get()))
    return false;

  if (tally.produced != static_cast<int64_t>(item.UnpackedSize())) return false;

  if (archiver.ItemSkipped) return true;
  if (item.VersionNeeded >= kVersionWithoutChecks) return true;
  if (decryption.Authenticated()) return decryption.Authenticate(archive);
  return tally.crc.Value() == item.Crc32;
}

}  // namespace

bool WriteDecoded(TZABaseArchiver& archiver, TStream& out, const uint8_t* data, size_t count) {
  const int64_t start = out.Position();
  for (;;) {
    if (out.Write(data, static_cast<int64_t>(count)) == static_cast<int64_t>(count)) return true;
    bool cancel = false;
    try {
      archiver.DoDiskFull(-1, archiver.FileName, cancel);
    } catch (...) {
      // A failing handler must not end the item; Cancel keeps its answer so far.
    }
    if (cancel) {
      archiver.OperationCancelled = true;
      return false;
    }
    out.Seek(start);
  }
}

bool DecodeEntryData(TZABaseArchiver& archiver, TStream& archiveStream, TStream& out,
                     const TDirItem& item) {
  TItemDecryption decryption(archiver, item);
  const bool zip64Sizes = item.CompressedSize == kZip64Saturated32;
  const uint64_t declaredPacked = zip64Sizes ? item.Zip64CompressedSize : item.CompressedSize;
  const int64_t dataEnd = archiver.DirManager->CentralDirStart;

  if (!archiver.ItemReadAheadBlock)
    archiver.ItemReadAheadBlock = std::make_unique_for_overwrite<uint8_t[]>(kItemReadAheadSize);
  TReadAheadStream archive(
      archiveStream, archiver.ItemReadAheadBlock.get(),
      ReadAheadLength(item, declaredPacked, dataEnd - archiveStream.Position()));
  const TLocalHeader localHeader = ReadLocalHeader(archive);

  const int64_t itemTotal =
      static_cast<int64_t>(zip64Sizes ? item.Zip64UncompressedSize : item.UncompressedSize);
  // Data never reaches into the central directory. Compared unsigned: a
  // declared Zip64 size may be any 64-bit value.
  const uint64_t room = static_cast<uint64_t>(std::max<int64_t>(dataEnd - archive.Position(), 0));
  int64_t packedSize = static_cast<int64_t>(std::min(declaredPacked, room));
  archiver.ItemBytesTotal = itemTotal == 0 ? kEmptyItemProgressTotal : itemTotal;
  archiver.ItemBytesDone = 0;
  archiver.ItemSkipped = false;

  if (item.ActualMethod == kMethodDeflate64) throw EZAException::CreateByCode(neDeflate64, nullptr);
  if (item.ActualMethod != kMethodStored && item.ActualMethod != kMethodDeflated) return false;

  const int64_t encryptedStart = archive.Position();
  const int64_t outStart = out.Position();
  for (;;) {
    int64_t dataSize = packedSize;
    if (decryption.Encrypted()) {
      const TLocalCheckFields checkFields{localHeader.Flags, localHeader.ModTime,
                                          localHeader.Crc32};
      if (!decryption.CheckPassword(archive, checkFields, dataSize)) return false;
      dataSize = std::max<int64_t>(dataSize, 0);
    }
    if (DecodeAndCheck(archiver, archive, dataSize, out, item, decryption)) return true;
    // The failed password may be a wrong one that passed the header's check
    // by chance: another one is asked for and the item decoded anew. Not
    // when failed data is kept: unchecked, it may run past the item's size,
    // and decoding over it would leave that tail behind.
    if (!decryption.Encrypted() || archiver.OperationCancelled || archiver.ExtractCorruptedFiles ||
        !decryption.AskForAnotherPassword())
      return false;
    archive.Seek(encryptedStart);
    out.Seek(outStart);
  }
}

void TZABaseArchiver::ExtractItemToStream(int32_t index, TStream& out) {
  if (!DirManager || !ArchiveStream || index < 0 || index >= DirManager->Items().Count())
    throw EZAException::CreateByCode(neExtractIndex, this);
  const TDirItem& item = DirManager->Items().ItemAt(index);
  ArchiveStream->Seek(static_cast<int64_t>(item.HeaderOffset()));
  const bool ok = DecodeEntryData(*this, *ArchiveStream, out, item);
  if (!ok && !OperationCancelled && !ExtractCorruptedFiles && !ItemSkipped)
    throw EZAException::CreateByCode(neEntryDataInvalid, this);
}

}  // namespace za
