#include "archive/format/item_overlap.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "archive/format/little_endian.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

// The local headers are read through a window of this size.
constexpr int64_t kHeaderWindow = 0x10000;
// A data descriptor without its signature and with 32-bit sizes: the least
// room one takes. An item whose local header has a Zip64 field has 64-bit
// sizes in its descriptor, 8 bytes more.
constexpr uint64_t kShortestDescriptor = kDataDescriptorSize - kSignatureSize;
constexpr uint64_t kZip64DescriptorGrowth = 8;

uint64_t SaturatingSum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Whether an extra field area holds a Zip64 field.
bool HasZip64Field(const uint8_t* area, size_t length) {
  for (size_t at = 0; length - at >= kExtraFieldHeaderSize;
       at += kExtraFieldHeaderSize +
             std::min<size_t>(ReadLE16(area + at + 2), length - at - kExtraFieldHeaderSize)) {
    if (ReadLE16(area + at) == kZip64ExtraFieldId) return true;
  }
  return false;
}

// Bytes of the file at increasing positions, read a window at a time.
class ForwardWindow {
 public:
  explicit ForwardWindow(TStream& stream) : stream_(stream), length_(stream.Size()) {}

  // The n bytes at position, or nullptr when the file does not hold them.
  const uint8_t* At(uint64_t position, int64_t n) {
    if (position > static_cast<uint64_t>(length_) ||
        static_cast<uint64_t>(length_) - position < static_cast<uint64_t>(n))
      return nullptr;
    const auto at = static_cast<int64_t>(position);
    if (at < start_ || at + n > start_ + static_cast<int64_t>(bytes_.size())) {
      bytes_.resize(
          static_cast<size_t>(std::min(length_ - at, std::max<int64_t>(kHeaderWindow, n))));
      stream_.Seek(at);
      stream_.ReadBuffer(bytes_.data(), static_cast<int64_t>(bytes_.size()));
      start_ = at;
    }
    return bytes_.data() + (at - start_);
  }

 private:
  TStream& stream_;
  int64_t length_;
  int64_t start_ = 0;
  std::vector<uint8_t> bytes_;
};

// Where the record of the item at start ends. The least it takes is known
// without a read; the local header is read only when the next record starts
// where the header's name, extra field or descriptor could still reach.
uint64_t RecordEnd(const TDirItem& item, uint64_t nextStart, ForwardWindow& window) {
  const uint64_t start = item.HeaderOffset();
  const bool descriptor = (item.Flags & kFlagDataDescriptor) != 0;
  const uint64_t least =
      SaturatingSum(SaturatingSum(start, kLocalHeaderSize + (descriptor ? kShortestDescriptor : 0)),
                    item.PackedSize());
  if (nextStart < least) return least;
  constexpr uint64_t kLongestVariableParts = 2 * 0xFFFF + kSignatureSize + kZip64DescriptorGrowth;
  if (nextStart - least >= kLongestVariableParts) return least;

  const uint8_t* header = window.At(start, kLocalHeaderSize);
  if (header == nullptr || ReadLE32(header) != kLocalHeaderSignature) return least;
  const TLocalHeader local = ParseLocalHeader(header);
  const uint64_t dataEnd = SaturatingSum(
      SaturatingSum(start, uint64_t{kLocalHeaderSize} + local.NameLength + local.ExtraLength),
      item.PackedSize());
  if (!descriptor) return dataEnd;
  const uint8_t* extra = window.At(start + kLocalHeaderSize + local.NameLength, local.ExtraLength);
  const bool zip64 = extra != nullptr && HasZip64Field(extra, local.ExtraLength);
  // The descriptor's signature is optional; a CRC-32 equal to it leaves the
  // shorter form, which is the one that may be meant.
  const uint8_t* signature = window.At(dataEnd, kSignatureSize);
  const bool signed_ = signature != nullptr && ReadLE32(signature) == kDataDescriptorSignature &&
                       item.Crc32 != kDataDescriptorSignature;
  return SaturatingSum(dataEnd, kShortestDescriptor + (signed_ ? kSignatureSize : 0) +
                                    (zip64 ? kZip64DescriptorGrowth : 0));
}

}  // namespace

std::optional<TOverlappingItems> FindOverlappingItems(const TZADirArray& items, TStream& stream) {
  std::vector<int32_t> order(static_cast<size_t>(items.Count()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return items.ItemAt(a).HeaderOffset() < items.ItemAt(b).HeaderOffset();
  });
  ForwardWindow window(stream);
  for (size_t i = 1; i < order.size(); ++i) {
    const uint64_t nextStart = items.ItemAt(order[i]).HeaderOffset();
    if (nextStart < RecordEnd(items.ItemAt(order[i - 1]), nextStart, window))
      return TOverlappingItems{order[i - 1], order[i]};
  }
  return std::nullopt;
}

}  // namespace za
