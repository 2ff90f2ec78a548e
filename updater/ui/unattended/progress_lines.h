#pragma once

#include <ostream>
#include <string>

#include "updater/download/download.h"

namespace tervane {

// A download's progress as lines of text: one when it starts, one for each
// further tenth of the announced length (or each MiB when none is
// announced), never cancelling.
class ProgressLines : public DownloadObserver {
 public:
  ProgressLines(std::ostream& out, std::string url);

  void TransferStarted() override;
  bool TransferProgress(int64_t received, int64_t total, double bytesPerSecond) override;
  void TransferEnded() override;

 private:
  std::ostream& out_;
  std::string url_;
  int64_t nextLine_ = 0;
  int64_t lastReceived_ = 0;
  int64_t lastTotal_ = -1;
};

}  // namespace tervane
