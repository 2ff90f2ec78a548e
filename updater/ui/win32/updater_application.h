#pragma once

#include <memory>

#include "updater/app/settings.h"
#include "updater/db/mariadb_database.h"
#include "updater/flow/flive.h"
#include "updater/net/web_copy_transfer.h"
#include "updater/platform/operating_system.h"
#include "updater/ui/win32/flive_window.h"

namespace tervane {

// The windowed program on Windows: the window, its logic and what they talk
// to, owned together for the whole run.
class Win32UpdaterApplication {
 public:
  Win32UpdaterApplication(Settings settings, std::unique_ptr<OperatingSystem> system);

  // Creates the window (its creation errors go to an error box) and shows
  // it. False when the run already ended while the window was created
  // (another updater works on the installation, as a message box said): the
  // window is not shown.
  bool start();
  // Handles the window's messages until the program is to end; answers its
  // exit status.
  int run();

 private:
  std::unique_ptr<OperatingSystem> system_;
  MariaDbDatabase database_;
  WebCopyTransfer transfer_;
  Win32FliveWindow window_;
  Tflive logic_;
};

}  // namespace tervane
