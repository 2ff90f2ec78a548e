#pragma once

#include <cstdio>

namespace zipread {

// A one-line progress bar, redrawn in place when the whole percent changes.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out) : out_(out) {}
  // Shows percent (0 to 100); finished ends the line.
  void Show(double percent, bool finished);

 private:
  std::FILE* out_;
  int shown_ = -1;
};

}  // namespace zipread
