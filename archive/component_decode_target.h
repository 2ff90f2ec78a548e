#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/decoding/decode_stages.h"
#include "archive/format/dir_item.h"
#include "archive/operation_state.h"
#include "archive/stream.h"

namespace za {

class TZABaseArchiver;

// Connects an item's decoding to the component: the progress events, the
// disk-full question and the operation's cancel flag. Decoded bytes go to
// out from its position when the target is made.
class TComponentDecodeTarget final : public TDecodeTarget {
 public:
  TComponentDecodeTarget(TZABaseArchiver& archiver, TOperationState& operation, TStream& out,
                         const TDirItem& item);

  // Raises the item's and the operation's progress events; a cancel answer
  // cancels the operation.
  void ReportProgress(int64_t itemBytesDone) override;
  // Writes to out, asking the disk-full question whenever it takes fewer
  // bytes: a cancel answer cancels the operation and gives up (false), any
  // other writes the same bytes again at the same position.
  bool WriteDecoded(const uint8_t* data, size_t count) override;
  bool Cancelled() const override { return operation_.Cancelled; }
  void Rewind() override { out_.Seek(outStart_); }

 private:
  TZABaseArchiver& archiver_;
  TOperationState& operation_;
  TStream& out_;
  const TDirItem& item_;
  const int64_t outStart_;
  const int64_t progressTotal_;
};

}  // namespace za
