#pragma once

#include <cstdio>

namespace zipread {

// A one-line progress bar, redrawn in place when the whole percent changes.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out) : out_(out) {}
  // Shows percent (0 to 100); finished ends the line.
  void Show(double percent, bool finished);
  // Ends the line the bar is drawn on, if it is, so that a message or a
  // question starts on a line of its own; the next Show draws the bar anew.
  void BreakLine();

 private:
  std::FILE* out_;
  int shown_ = -1;
  bool lineOpen_ = false;
};

}  // namespace zipread
