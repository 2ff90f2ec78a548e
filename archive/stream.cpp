#include "archive/stream.h"

#include <algorithm>
#include <cstring>

#include "archive/errors.h"

namespace za {

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError();
}

int64_t TDiscardingStream::Write(const void*, int64_t count) {
  const int64_t taken = std::clamp<int64_t>(limit_ - position_, 0, count);
  position_ += taken;
  size_ = std::max(size_, position_);
  return taken;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // A position before the start reads nothing, as a file read there does.
  if (position_ < 0 || position_ >= Size()) return 0;
  const int64_t available = std::max<int64_t>(0, Size() - position_);
  const int64_t n = std::clamp<int64_t>(count, 0, available);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto end = static_cast<size_t>(position_ + count);
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

}  // namespace za
