#include "archive/decoding/archive_block.h"

#include <algorithm>

namespace za {

void TArchiveBlock::Fill(TStream& stream, int64_t position, int64_t count) {
  if (!bytes_) bytes_ = std::make_unique_for_overwrite<uint8_t[]>(kSize);
  const int64_t resume = stream.Position();
  length_ = 0;
  start_ = position;
  stream.Seek(position);
  const int64_t wanted = std::min(count, kSize);
  length_ = wanted > 0 ? std::max<int64_t>(stream.Read(bytes_.get(), wanted), 0) : 0;
  reached_ = std::max(reached_, start_ + length_);
  stream.Seek(resume);
}

void TArchiveBlock::Release() {
  bytes_.reset();
  Forget();
}

}  // namespace za
