#include "tools/zipread/progress_bar.h"

#include <algorithm>
#include <string>

namespace zipread {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

void ProgressBar::Show(double percent, bool finished) {
  const int whole = std::clamp(static_cast<int>(percent), 0, 100);
  if (whole != shown_) {
    shown_ = whole;
    const int filled = whole * kBarWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, ' ');
    std::fprintf(out_, "\r[%s] %3d%%", bar.c_str(), whole);
    std::fflush(out_);
    lineOpen_ = true;
  }
  if (finished) BreakLine();
}

void ProgressBar::BreakLine() {
  if (!lineOpen_) return;
  std::fprintf(out_, "\n");
  std::fflush(out_);
  lineOpen_ = false;
  shown_ = -1;
}

}  // namespace zipread
