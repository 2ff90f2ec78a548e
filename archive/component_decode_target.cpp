#include "archive/component_decode_target.h"

#include <algorithm>

#include "archive/archiver.h"
#include "archive/format/zip_records.h"

namespace za {
namespace {

// Progress total of an empty item, so that its fraction stays defined.
constexpr int64_t kEmptyItemProgressTotal = 2;
constexpr double kPercent = 100.0;

int64_t ProgressTotal(const TDirItem& item) {
  const bool zip64Sizes = item.CompressedSize == kZip64Saturated32;
  const auto total =
      static_cast<int64_t>(zip64Sizes ? item.Zip64UncompressedSize() : item.UncompressedSize);
  return total == 0 ? kEmptyItemProgressTotal : total;
}

}  // namespace

TComponentDecodeTarget::TComponentDecodeTarget(TZABaseArchiver& archiver,
                                               TOperationState& operation, TStream& out,
                                               const TDirItem& item)
    : archiver_(archiver),
      operation_(operation),
      out_(out),
      item_(item),
      outStart_(out.Position()),
      progressTotal_(ProgressTotal(item)) {}

void TComponentDecodeTarget::ReportProgress(int64_t itemBytesDone) {
  const double fraction = static_cast<double>(itemBytesDone) / static_cast<double>(progressTotal_);
  bool cancel = false;
  archiver_.DoFileProgress(item_.Name.Str(), item_.CurrentOperation, fraction * kPercent, ppProcess,
                           cancel);
  if (cancel) {
    operation_.Cancelled = true;
    return;
  }
  // A lone ExtractItemToStream has no selection to count against.
  const double items = std::max(operation_.SelectedCount, 1);
  archiver_.DoOverallProgress(item_.CurrentOperation, ppProcess,
                              (fraction + operation_.ProcessedCount) / items * kPercent, cancel);
  if (cancel) operation_.Cancelled = true;
}

bool TComponentDecodeTarget::WriteDecoded(const uint8_t* data, size_t count) {
  const int64_t start = out_.Position();
  for (;;) {
    if (out_.Write(data, static_cast<int64_t>(count)) == static_cast<int64_t>(count)) return true;
    bool cancel = false;
    try {
      archiver_.DoDiskFull(-1, archiver_.FileName, cancel);
    } catch (...) {
      // A failing handler must not end the item; Cancel keeps its answer so far.
    }
    if (cancel) {
      operation_.Cancelled = true;
      return false;
    }
    out_.Seek(start);
  }
}

}  // namespace za
