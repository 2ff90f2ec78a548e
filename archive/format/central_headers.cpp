// Reading the central directory file headers into the item list.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "archive/crypto/encryption_recognition.h"
#include "archive/decoding/buffered_reader.h"
#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/format/extra_fields.h"
#include "archive/format/item_name.h"
#include "archive/format/little_endian.h"

namespace za {
namespace {

// Room made ahead for the names of the name index, per item at most.
constexpr uint64_t kNameUnitsReserved = 256;
constexpr uint32_t kSixteenBitCounts = 0x10000;

// True when the next header within the directory begins with its
// signature; the reader's position is kept.
bool SignedHeaderFollows(TBufferedReader& reader, int64_t directoryEnd) {
  const int64_t at = reader.Position();
  if (directoryEnd - at < kSignatureSize) return false;
  uint8_t signature[kSignatureSize];
  reader.ReadBuffer(signature, kSignatureSize);
  reader.Seek(at);
  return ReadLE32(signature) == kCentralHeaderSignature;
}

}  // namespace

bool TZADirManager::ReadCentralHeaders(const TDirectoryPlace& place, THeaderCheck check) {
  const bool raise = check == THeaderCheck::AsStored && !options_.RecoverDamagedArchives;
  // Every central header takes at least 46 bytes: a count the directory
  // cannot hold makes it unreadable, found before anything is allocated.
  const uint32_t count = place.count;
  if (place.start < 0 || place.end < place.start ||
      static_cast<uint64_t>(count) * kCentralHeaderSize >
          static_cast<uint64_t>(place.end - place.start)) {
    if (raise) throw EReadError();
    return false;
  }
  items_.SetItemCount(static_cast<int32_t>(count));
  // A name takes no more UTF-16 units than its header has bytes after the
  // fixed part; room the names do not use is never touched.
  const uint64_t nameRoom =
      static_cast<uint64_t>(place.end - place.start) - uint64_t{count} * kCentralHeaderSize;
  items_.NameIndex.Reserve(count, static_cast<size_t>(std::min<uint64_t>(
                                      nameRoom, uint64_t{count} * kNameUnitsReserved)));
  CentralDirStart = place.start;
  TBufferedReader reader(stream_, place.start);
  std::string name;
  std::vector<uint8_t> extra;
  try {
    // A header without its signature is not a header: a directory whose
    // place is off by a byte would otherwise be read as garbage items.
    for (uint32_t i = 0; i < count; ++i) {
      if (!SignedHeaderFollows(reader, place.end)) throw EReadError();
      ReadOneCentralHeader(reader, static_cast<int32_t>(i), name, extra);
      if (i == 0) firstItemName_ = name;
    }
    // Counted headers running past the directory: the count is higher than
    // the headers it holds.
    if (reader.Position() > place.end) throw EReadError();
    // The directory is read to its end: headers after the counted ones are
    // items too, and a count they contradict is damage, never a reason to
    // leave them out.
    while (SignedHeaderFollows(reader, place.end)) {
      const int32_t i = items_.Count();
      items_.SetItemCount(i + 1);
      ReadOneCentralHeader(reader, i, name, extra);
      if (reader.Position() > place.end) throw EReadError();
    }
    const auto present = static_cast<uint32_t>(items_.Count());
    const bool countAgrees =
        present == count || (place.countWraps && present % kSixteenBitCounts == count);
    if (!countAgrees) throw EReadError();
    if (check == THeaderCheck::Signed && reader.Position() != place.end) throw EReadError();
  } catch (const std::exception&) {
    if (raise) throw;
    items_.ClearItems();
    return false;
  }
  return true;
}

void TZADirManager::ReadOneCentralHeader(TBufferedReader& reader, int32_t index, std::string& name,
                                         std::vector<uint8_t>& extra) {
  TDirItem& item = items_.ItemAt(index);
  uint8_t fixed[kCentralHeaderSize];
  reader.ReadBuffer(fixed, sizeof fixed);
  static_cast<TCentralHeaderFields&>(item) = ParseCentralHeader(fixed);

  name.resize(item.NameLength);
  reader.ReadBuffer(name.data(), item.NameLength);
  extra.resize(item.ExtraLength);
  reader.ReadBuffer(extra.data(), item.ExtraLength);
  ReadExtraFields(extra.data(), extra.size(), item);
  RecognizeEncryption(item);
  items_.RenameItem(index, DecodeItemName(name, item, options_.OEMFileNames));

  std::string comment(item.CommentLength, '\0');
  reader.ReadBuffer(comment.data(), item.CommentLength);
  item.Comment = std::move(comment);
}

}  // namespace za
