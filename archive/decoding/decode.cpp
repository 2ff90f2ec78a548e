// Entry data decoding: from an item's local header to its checked content.
#include "archive/decoding/decode.h"

#include <algorithm>
#include <limits>

#include "archive/decoding/chunk_loop.h"
#include "archive/decoding/inflater.h"
#include "archive/decoding/read_ahead_stream.h"
#include "archive/errors.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

// What decoding an item wants of the archive block: its header, name and
// extra field and, for an item of up to about this size, all of its data;
// of a larger item, this much of its data, the rest being read in chunks.
constexpr int64_t kItemReadAheadSize = 65536;

// The local name and extra field are as a rule those of the central header,
// but the local extra field may be longer (a timestamp or owner field that the
// central one shortens); the read-ahead leaves room for that.
constexpr int64_t kLocalExtraAllowance = 256;

// Stops the output at the item's declared size. Output beyond it fails the
// size check anyway; stopping keeps a small item that inflates to gigabytes
// from filling the disk.
class TBoundedTarget final : public TDecodeTarget {
 public:
  TBoundedTarget(TDecodeTarget& target, int64_t bound) : target_(target), bound_(bound) {}

  void ReportProgress(int64_t itemBytesDone) override { target_.ReportProgress(itemBytesDone); }
  bool WriteDecoded(const uint8_t* data, size_t count) override {
    written_ += static_cast<int64_t>(count);
    if (written_ > bound_) {
      overflowed_ = true;
      return false;
    }
    return target_.WriteDecoded(data, count);
  }
  bool Cancelled() const override { return overflowed_ || target_.Cancelled(); }
  void Rewind() override { target_.Rewind(); }

 private:
  TDecodeTarget& target_;
  const int64_t bound_;
  int64_t written_ = 0;
  bool overflowed_ = false;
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

uint64_t DeclaredPackedSize(const TDirItem& item) {
  return item.CompressedSize == kZip64Saturated32 ? item.Zip64CompressedSize()
                                                  : item.CompressedSize;
}

// How much of the archive from the item's local header the block is to
// hold: header, name, extra field and data when they fit kItemReadAheadSize,
// else its first part; never past the start of the central directory,
// except that the header is always read whole. room: the bytes up to there.
int64_t ReadAheadLength(const TDirItem& item, int64_t room) {
  const int64_t local =
      kLocalHeaderSize + item.NameLength + item.ExtraLength + kLocalExtraAllowance;
  const uint64_t whole = local + std::min<uint64_t>(DeclaredPackedSize(item), kItemReadAheadSize);
  const int64_t wanted = static_cast<int64_t>(std::min<uint64_t>(whole, kItemReadAheadSize));
  return std::max<int64_t>(kLocalHeaderSize, std::min(wanted, room));
}

// Items lie side by side as a rule: a block read at one item's header holds
// the items after it as far as it reaches, and they are decoded without a
// read of their own. It stops where the central directory starts. An item
// lying wholly before the furthest block read (items taken in another order
// than they lie) is read with what it wants alone: a whole block at each
// would read the archive over and over, once an item in the worst order.
void TakeItemIntoBlock(TArchiveBlock& block, TStream& archive, const TDirItem& item,
                       int64_t dataEnd) {
  const int64_t start = archive.Position();
  const int64_t room = dataEnd - start;
  const int64_t wanted = ReadAheadLength(item, room);
  if (block.Holds(start, wanted)) return;
  const bool readsOn = start + wanted > block.Reached();
  block.Fill(
      archive, start,
      readsOn ? std::max<int64_t>(kLocalHeaderSize, std::min(TArchiveBlock::kSize, room)) : wanted);
}

// Decodes dataSize bytes of packed data from the archive's position into the
// target and checks the result: that the target took all of it, its size,
// then its authentication code or its CRC-32.
bool DecodeAndCheck(TStream& archive, int64_t dataSize, const TDirItem& item,
                    TItemDecipher* decipher, TDecodeBuffers& buffers, TDecodeTarget& target,
                    bool keepFailedData) {
  const auto declaredSize = static_cast<int64_t>(
      std::min<uint64_t>(item.UnpackedSize(), std::numeric_limits<int64_t>::max()));
  TBoundedTarget bounded(target, declaredSize);
  TDecodeTarget& output = keepFailedData ? target : bounded;
  TChunkDecipher* chunkDecipher = decipher && decipher->Encrypted() ? decipher : nullptr;
  TInflater* inflater = item.ActualMethod == kMethodDeflated ? &buffers.Inflater() : nullptr;
  TDecodeTally tally;
  if (!DecodeChunks(archive, dataSize, item.ActualMethod, chunkDecipher, output, tally, inflater))
    return false;

  // A stored piece is counted before it is written: output cut short by the
  // target fails here, whatever the count says.
  if (output.Cancelled()) return false;
  if (tally.produced != static_cast<int64_t>(item.UnpackedSize())) return false;
  // Whatever the version needed says: no item passes unproven.
  if (decipher && decipher->Authenticated()) {
    if (!decipher->Authenticate(archive)) return false;
    if (!decipher->CrcStoredToo()) return true;
  }
  return tally.crc.Value() == item.Crc32;
}

}  // namespace

TDecodeBuffers::TDecodeBuffers() = default;
TDecodeBuffers::~TDecodeBuffers() = default;

TInflater& TDecodeBuffers::Inflater() {
  if (!inflater_ || !inflater_->Ready()) inflater_ = std::make_unique<TInflater>();
  return *inflater_;
}

void TDecodeBuffers::Release() {
  inflater_.reset();
  block_.Release();
}

bool DecodeItem(TStream& archiveStream, const TDirItem& item, TItemDecipher* decipher,
                TDecodeBuffers& buffers, TDecodeTarget& target, const TItemDecodeRules& rules) {
  TakeItemIntoBlock(buffers.Block(), archiveStream, item, rules.dataEnd);
  TReadAheadStream archive(archiveStream, buffers.Block());
  const TLocalHeader localHeader = ReadLocalHeader(archive);

  // Data never reaches into the central directory. Compared unsigned: a
  // declared Zip64 size may be any 64-bit value.
  const auto room = static_cast<uint64_t>(std::max<int64_t>(rules.dataEnd - archive.Position(), 0));
  const auto packedSize = static_cast<int64_t>(std::min(DeclaredPackedSize(item), room));

  if (item.ActualMethod == kMethodDeflate64) throw EZAException::CreateByCode(neDeflate64, nullptr);
  if (item.ActualMethod != kMethodStored && item.ActualMethod != kMethodDeflated) return false;

  const bool encrypted = decipher && decipher->Encrypted();
  const int64_t encryptedStart = archive.Position();
  for (;;) {
    int64_t dataSize = packedSize;
    if (encrypted) {
      const TLocalCheckFields checkFields{localHeader.Flags, localHeader.ModTime,
                                          localHeader.Crc32};
      if (!decipher->CheckPassword(archive, checkFields, dataSize)) return false;
      dataSize = std::max<int64_t>(dataSize, 0);
    }
    if (DecodeAndCheck(archive, dataSize, item, decipher, buffers, target, rules.keepFailedData))
      return true;
    // The failed password may be a wrong one that passed the header's check
    // by chance: another one is asked for and the item decoded anew. Not
    // when failed data is kept: unchecked, it may run past the item's size,
    // and decoding over it would leave that tail behind.
    if (!encrypted || target.Cancelled() || rules.keepFailedData ||
        !decipher->AskForAnotherPassword())
      return false;
    archive.Seek(encryptedStart);
    target.Rewind();
  }
}

}  // namespace za
