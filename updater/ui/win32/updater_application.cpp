// The windowed updater on Windows: the main window, the database and the transfer tied to the run's
// handlers.
#include "updater/ui/win32/updater_application.h"

namespace tervane {

Win32UpdaterApplication::Win32UpdaterApplication(Settings settings,
                                                 std::unique_ptr<OperatingSystem> system)
    : system_(std::move(system)),
      database_(settings.database),
      logic_(window_, database_, transfer_, *system_, settings) {
  window_.attach(logic_, settings.database.password);
}

bool Win32UpdaterApplication::start() {
  window_.handle(&Tflive::FormCreate);
  if (logic_.outcome() == UpdateOutcome::AlreadyRunning) return false;
  window_.show();
  return true;
}

int Win32UpdaterApplication::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and the arrow keys move between the controls.
    if (IsWindow(window_.handle()) && IsDialogMessageW(window_.handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace tervane
