// Rebuilding the directory from the local headers found by scanning the
// whole file: how a truncated or damaged download is opened.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/crypto/encryption_recognition.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/format/extra_fields.h"
#include "archive/format/item_name.h"
#include "archive/format/signature_scan.h"

namespace za {
namespace {

// The scan reads the file in windows of this size.
constexpr int64_t kScanWindow = 65535;
// A local header with a longer extra field area is not taken as an item.
constexpr uint16_t kLongestLocalExtra = 260;

// Restores the stream position when it goes out of scope.
class PositionKeeper {
 public:
  explicit PositionKeeper(TStream& stream) : stream_(stream), position_(stream.Position()) {}
  ~PositionKeeper() { stream_.Seek(position_); }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;

 private:
  TStream& stream_;
  int64_t position_;
};

// The last data descriptor search of a scan. The first signature at or after
// a header is the same for every header between the search's start and the
// signature found, so the answer is reused instead of rescanning the file
// for every item: a file of many headers without descriptors stays linear.
struct DescriptorSearch {
  int64_t from = -1;
  bool found = false;
  int64_t at = -1;
  TDataDescriptor descriptor;

  bool Answers(int64_t p) const { return from >= 0 && from <= p && (!found || at >= p); }
};

bool EndsWithSeparator(std::u16string_view name) {
  return !name.empty() && (name.back() == u'/' || name.back() == u'\\');
}

// The CRC-32 and sizes of the data descriptor a search found replace the
// header's. A signature too near the end to hold a descriptor keeps the
// header's values.
void TakeDescriptorValues(const DescriptorSearch& search, TDirItem& item) {
  const TDataDescriptor& descriptor = search.descriptor;
  if (!search.found || descriptor.Signature != kDataDescriptorSignature) return;
  item.Crc32 = descriptor.Crc32;
  item.CompressedSize = descriptor.CompressedSize;
  item.UncompressedSize = descriptor.UncompressedSize;
}

}  // namespace

int64_t TZADirManager::FindLocalHeader(int64_t from) {
  PositionKeeper keeper(stream_);
  if (!localHeaderScanner_)
    localHeaderScanner_ =
        std::make_unique<TSignatureScanner>(stream_, kLocalHeaderSignature, kScanWindow);
  const int64_t found = localHeaderScanner_->Find(from);
  if (found < 0 || stream_.Size() - found < kLocalHeaderSize) return -1;
  return found;
}

bool TZADirManager::FindDataDescriptor(int64_t from, TDataDescriptor& descriptor) {
  return LocateDataDescriptor(from, descriptor) >= 0;
}

int64_t TZADirManager::LocateDataDescriptor(int64_t from, TDataDescriptor& descriptor) {
  descriptor = TDataDescriptor{};
  if (!descriptorScanner_)
    descriptorScanner_ =
        std::make_unique<TSignatureScanner>(stream_, kDataDescriptorSignature, kScanWindow);
  const int64_t found = descriptorScanner_->Find(from);
  if (found < 0) return -1;
  stream_.Seek(found);
  if (stream_.Size() - found >= kDataDescriptorSize) {
    uint8_t bytes[kDataDescriptorSize];
    stream_.ReadBuffer(bytes, sizeof bytes);
    descriptor = ParseDataDescriptor(bytes);
  }
  return found;
}

void TZADirManager::RebuildDirectory() {
  items_.ClearItems();
  DirectoryRebuilt = true;
  if (options_.SpanningMode != smNone) throw EZAException::CreateByCode(neOpenAborted, nullptr);
  const int64_t length = stream_.Size();
  int64_t p = FindLocalHeader(0);
  if (p < 0) throw EZAException::CreateByCode(neScanInvalidArchive, nullptr);

  // The scan goes on 4 bytes after each header, not after its data: headers
  // inside stored data (an archive stored in the archive) are items too.
  DescriptorSearch lastSearch;
  // A header inside the name of one found before is part of that name.
  // Taken as an item, each such header would read the ones after it as its
  // own name: a file of overlapping 65535-byte names would need thousands
  // of times its size in memory. Real names never hold a header signature.
  int64_t namesEnd = 0;
  for (; p >= 0; p = FindLocalHeader(p + 4)) {
    if (p < namesEnd) continue;
    uint8_t bytes[kLocalHeaderSize];
    stream_.Seek(p);
    stream_.ReadBuffer(bytes, sizeof bytes);
    const TLocalHeader local = ParseLocalHeader(bytes);
    // A header whose data runs past the end of the file is taken all the
    // same: it is the item a cut download was cut in, which then fails when
    // it is extracted instead of going missing.
    if (local.ExtraLength > kLongestLocalExtra) continue;

    TDirItem& item = AddLocalItem(local, p, length, namesEnd);
    if (local.Flags & kFlagDataDescriptor) {
      if (!lastSearch.Answers(p)) {
        lastSearch.from = p;
        lastSearch.at = LocateDataDescriptor(p, lastSearch.descriptor);
        lastSearch.found = lastSearch.at >= 0;
      }
      TakeDescriptorValues(lastSearch, item);
    }
  }
  CentralDirStart = length;
}

TDirItem& TZADirManager::AddLocalItem(const TLocalHeader& local, int64_t position, int64_t length,
                                      int64_t& namesEnd) {
  const int32_t i = items_.Count();
  items_.SetItemCount(i + 1);
  TDirItem& item = items_.ItemAt(i);
  static_cast<TCentralHeaderFields&>(item) = ItemFromLocalHeader(local, position);

  // A name cut off by the end of the file leaves the item nameless, and its
  // extra field area is then taken from right behind the header.
  int64_t at = position + kLocalHeaderSize;
  std::string name;
  if (local.NameLength != 0 && length - at >= local.NameLength) {
    name.resize(local.NameLength);
    stream_.ReadBuffer(name.data(), local.NameLength);
    at += local.NameLength;
    namesEnd = at;
  }
  // An extra field area cut off by the end of the file keeps what is there.
  const int64_t extraLength = std::min<int64_t>(local.ExtraLength, length - at);
  std::vector<uint8_t> extra(static_cast<size_t>(extraLength));
  stream_.ReadBuffer(extra.data(), extraLength);
  ReadExtraFields(extra.data(), extra.size(), item);
  RecognizeEncryption(item);
  items_.RenameItem(i, DecodeItemName(name, item, options_.OEMFileNames));
  // Past 4 GiB the offset is kept in the Zip64 value, as a central header
  // keeps it: its low 32 bits would name a place near the start.
  if (position >= kZip64Saturated32) {
    item.LocalHeaderOffset = kZip64Saturated32;
    item.Zip64.Made().Zip64HeaderOffset = static_cast<uint64_t>(position);
  }
  // An empty item is a folder only when its name says so; otherwise it is
  // an empty file, which extraction writes like any other.
  const bool emptyFolder = local.UncompressedSize == 0 && !(local.Flags & kFlagDataDescriptor) &&
                           EndsWithSeparator(item.Name);
  item.ExternalAttributes = emptyFolder ? faDirectory : faArchive;
  return item;
}

}  // namespace za
