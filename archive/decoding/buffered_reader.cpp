#include "archive/decoding/buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "archive/errors.h"

namespace za {

void TBufferedReader::ReadBuffer(void* out, int64_t count) {
  auto* dest = static_cast<uint8_t*>(out);
  while (count > 0) {
    const int64_t offset = position_ - bufferStart_;
    if (offset >= 0 && offset < static_cast<int64_t>(buffer_.size())) {
      const int64_t take = std::min<int64_t>(count, buffer_.size() - offset);
      std::memcpy(dest, buffer_.data() + offset, static_cast<size_t>(take));
      dest += take;
      count -= take;
      position_ += take;
      continue;
    }
    if (position_ < 0) throw EReadError();
    buffer_.resize(kBufferSize);
    stream_.Seek(position_);
    const int64_t got = stream_.Read(buffer_.data(), kBufferSize);
    buffer_.resize(static_cast<size_t>(got));
    bufferStart_ = position_;
    if (got == 0) throw EReadError();
  }
}

}  // namespace za
