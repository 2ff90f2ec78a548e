#pragma once

#include <memory>

#include "updater/app/settings.h"
#include "updater/db/mariadb_database.h"
#include "updater/flow/flive.h"
#include "updater/net/web_copy_transfer.h"
#include "updater/platform/operating_system.h"
#include "updater/ui/qt/flive_window.h"

namespace tervane {

// The program: the window, its logic and what they talk to, owned together
// for the whole run. Needs a QApplication. `swapSteps`, when given,
// observes the swap and must outlive it.
class UpdaterApplication {
 public:
  UpdaterApplication(Settings settings, std::unique_ptr<OperatingSystem> system,
                     SwapSteps* swapSteps = nullptr);

  // Sets the application's title, creates the window (its creation errors go
  // to the error report) and shows it. False when the run already ended
  // while the window was created (another updater works on the
  // installation, as a message box said): the window is not shown.
  bool start();

  FliveWindow& window() { return window_; }
  Tflive& logic() { return logic_; }

 private:
  std::unique_ptr<OperatingSystem> system_;
  MariaDbDatabase database_;
  WebCopyTransfer transfer_;
  FliveWindow window_;
  Tflive logic_;
};

}  // namespace tervane
