#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/decoding/decode_stages.h"

namespace za::test {

// A decode target that keeps what it is given: the output, every progress
// report, and how often it was rewound. It can cancel at a chosen report,
// take a limited number of bytes, or refuse every write.
class RecordingTarget : public TDecodeTarget {
 public:
  void ReportProgress(int64_t done) override {
    progress.push_back(done);
    if (cancelAtReport > 0 && static_cast<int>(progress.size()) >= cancelAtReport) cancelled = true;
  }
  bool WriteDecoded(const uint8_t* data, size_t count) override {
    if (giveUpWrites || output.size() + count > capacity) {
      cancelled = true;
      return false;
    }
    output.insert(output.end(), data, data + count);
    return true;
  }
  bool Cancelled() const override { return cancelled; }
  void Rewind() override {
    output.clear();
    ++rewinds;
  }

  std::vector<uint8_t> output;
  std::vector<int64_t> progress;
  int rewinds = 0;
  int cancelAtReport = 0;
  bool giveUpWrites = false;
  size_t capacity = SIZE_MAX;  // a write past it is given up
  bool cancelled = false;
};

}  // namespace za::test
