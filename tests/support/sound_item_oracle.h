#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/format/dir_item.h"
#include "archive/stream.h"

namespace za::test {

// The property every item the reader reports as extracted or tested sound
// must have, checked with zlib's CRC-32 rather than the reader's own: its
// output has exactly the item's declared uncompressed size and CRC-32 (an
// AES item that stores no CRC-32, AE-2, only the size: its authentication
// code stands for the CRC), and an item whose sizes say it holds data
// produced output. output is nullopt when the item gave none (a folder was
// made of it). Answers what is wrong, or an empty text when all holds.
std::string SoundItemFault(const TDirItem& item, const std::optional<std::vector<uint8_t>>& output);

// A stream in memory that takes up to limit bytes; past it a write comes up
// short, as on a full disk.
class BoundedMemoryStream final : public TMemoryStream {
 public:
  explicit BoundedMemoryStream(int64_t limit) : limit_(limit) {}

  int64_t Write(const void* buffer, int64_t count) override {
    return TMemoryStream::Write(buffer, std::clamp<int64_t>(limit_ - Position(), 0, count));
  }

 private:
  int64_t limit_;
};

// The items an item loop (test or extract) of archive reports sound: it
// reached their end with no failure, no skip and no cancel, and an
// extraction wrote them. Takes over OnFileProgress and OnProcessFileFailure,
// which answers every failure with Ignore.
class SoundItemsReported {
 public:
  explicit SoundItemsReported(TZipArchive& archive);
  SoundItemsReported(const SoundItemsReported&) = delete;
  SoundItemsReported& operator=(const SoundItemsReported&) = delete;

  const std::vector<int32_t>& Indexes() const { return sound_; }

 private:
  TZipArchive& archive_;
  std::vector<int32_t> sound_;
  int32_t writtenBefore_ = 0;
};

}  // namespace za::test
