#include "archive/format/end_record_window.h"

#include <algorithm>

#include "archive/format/last_byte.h"
#include "archive/format/little_endian.h"

namespace za {

TEndRecordWindow::TEndRecordWindow(TStream& stream)
    : fileLength_(stream.Size()),
      start_(fileLength_ - std::min(fileLength_, kWindowSize)),
      bytes_(static_cast<size_t>(fileLength_ - start_)) {
  stream.Seek(start_);
  stream.ReadBuffer(bytes_.data(), static_cast<int64_t>(bytes_.size()));
}

int64_t TEndRecordWindow::PreviousRecord(int64_t before) const {
  // The search finds each candidate's last signature byte; the three before it
  // must complete the signature.
  const uint8_t last = static_cast<uint8_t>(kEndRecordSignature >> 24);
  int64_t searchLength = std::clamp<int64_t>(before - start_ + 3, 0, bytes_.size());
  while (searchLength > 0) {
    const uint8_t* hit = FindLastByte(bytes_.data(), static_cast<size_t>(searchLength), last);
    if (!hit) return -1;
    const int64_t i = hit - bytes_.data();
    searchLength = i;
    if (i < 3 || ReadLE32(hit - 3) != kEndRecordSignature) continue;
    const int64_t position = start_ + i - 3;
    if (fileLength_ - position >= kEndRecordSize) return position;
  }
  return -1;
}

TEndRecord TEndRecordWindow::RecordAt(int64_t position) const {
  return ParseEndRecord(bytes_.data() + (position - start_));
}

std::string TEndRecordWindow::CommentAt(int64_t position, uint16_t length) const {
  const int64_t offset = position - start_ + kEndRecordSize;
  const int64_t available = std::min<int64_t>(length, static_cast<int64_t>(bytes_.size()) - offset);
  return std::string(reinterpret_cast<const char*>(bytes_.data() + offset),
                     static_cast<size_t>(available));
}

}  // namespace za
