// A download's progress as console lines: its start, each tenth (or megabyte), its end.
#include "updater/ui/unattended/progress_lines.h"

#include <algorithm>
#include <utility>

namespace tervane {
namespace {

// One line per MiB when no length is announced.
constexpr int64_t kStepWithoutLength = 1 << 20;

}  // namespace

ProgressLines::ProgressLines(std::ostream& out, std::string url)
    : out_(out), url_(std::move(url)) {}

void ProgressLines::TransferStarted() { out_ << "Download: " << url_ << std::endl; }

// The last values are kept on every call, but a line is printed only once received reaches
// nextLine_; zero bytes never print, and false never cancels.
bool ProgressLines::TransferProgress(int64_t received, int64_t total, double) {
  lastReceived_ = received;
  lastTotal_ = total;
  if (received == 0 || received < nextLine_) return false;
  // A tenth of the total, at least 1: with 20971520 bytes the step is 2097152, so 6291456 received
  // prints 30% and moves nextLine_ to 8388608; a jump past several steps prints one line.
  const int64_t step = total > 0 ? std::max<int64_t>(total / 10, 1) : kStepWithoutLength;
  if (total > 0)
    out_ << "Avanzamento: " << received << " di " << total << " byte (" << received * 100 / total
         << "%)" << std::endl;
  else
    out_ << "Avanzamento: " << received << " byte" << std::endl;
  nextLine_ = (received / step + 1) * step;
  return false;
}

void ProgressLines::TransferEnded() {
  // Reports the amount last passed to TransferProgress.
  out_ << "Download completato: " << lastReceived_ << " byte ricevuti" << std::endl;
}

}  // namespace tervane
