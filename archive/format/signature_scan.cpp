#include "archive/format/signature_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/format/zip_records.h"

namespace za {

int64_t FindSignatureInBuffer(const uint8_t* data, int64_t length, uint32_t signature) {
  const uint8_t bytes[kSignatureSize] = {
      static_cast<uint8_t>(signature), static_cast<uint8_t>(signature >> 8),
      static_cast<uint8_t>(signature >> 16), static_cast<uint8_t>(signature >> 24)};
  const uint8_t* p = data;
  const uint8_t* const end = data + length;
  while (end - p >= kSignatureSize) {
    p = static_cast<const uint8_t*>(std::memchr(p, bytes[0], end - p - (kSignatureSize - 1)));
    if (!p) return -1;
    if (std::memcmp(p + 1, bytes + 1, kSignatureSize - 1) == 0) return p - data;
    ++p;
  }
  return -1;
}

void TSignatureScanner::Load(int64_t start) {
  const int64_t n = std::min(stream_.Size() - start, windowSize_);
  window_.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
  stream_.Seek(start);
  window_.resize(static_cast<size_t>(stream_.Read(window_.data(), window_.size())));
  windowStart_ = start;
}

int64_t TSignatureScanner::Find(int64_t from) {
  from = std::max<int64_t>(from, 0);
  const int64_t length = stream_.Size();
  if (from >= length) return -1;
  const bool loaded = windowStart_ >= 0 && from >= windowStart_ &&
                      from < windowStart_ + static_cast<int64_t>(window_.size());
  if (!loaded) Load(from);
  for (;;) {
    const int64_t offset = from - windowStart_;
    const int64_t windowLength = static_cast<int64_t>(window_.size());
    const int64_t found =
        FindSignatureInBuffer(window_.data() + offset, windowLength - offset, signature_);
    if (found >= 0) return from + found;
    // A match that begins in the last 3 bytes continues in the next window,
    // which starts 4 bytes before this one's end; at the end of the file
    // there is no next window.
    const int64_t next = windowStart_ + windowLength - kSignatureSize;
    if (windowStart_ + windowLength >= length || next <= windowStart_) return -1;
    from = std::max(from, next);
    Load(next);
  }
}

}  // namespace za
