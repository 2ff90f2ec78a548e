#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/format/zip_records.h"
#include "archive/stream.h"

namespace za {

// The last bytes of an archive, where its end record is looked for: the
// record, the longest comment and some slack. Candidates are met from the
// end of the file backwards, so the record nearest the end comes first.
class TEndRecordWindow {
 public:
  static constexpr int64_t kWindowSize = 0x10040;

  // Reads the window from the stream; the stream's position is left anywhere.
  explicit TEndRecordWindow(TStream& stream);

  int64_t FileLength() const { return fileLength_; }
  // The nearest position before `before` where the end record signature
  // begins with a whole record's room behind it; -1 when there is none.
  int64_t PreviousRecord(int64_t before) const;
  // The record at a position PreviousRecord answered.
  TEndRecord RecordAt(int64_t position) const;
  // Up to length bytes that follow the record at position.
  std::string CommentAt(int64_t position, uint16_t length) const;

 private:
  int64_t fileLength_;
  int64_t start_;
  std::vector<uint8_t> bytes_;
};

}  // namespace za
