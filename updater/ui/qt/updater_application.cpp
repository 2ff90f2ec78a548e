// The windowed updater: the main window, the database and the transfer tied to the run's handlers.
#include "updater/ui/qt/updater_application.h"

#include <QApplication>

#include "updater/common/texts.h"
#include "updater/ui/qt/error_report.h"
#include "updater/ui/qt/window_font.h"

namespace tervane {

UpdaterApplication::UpdaterApplication(Settings settings, std::unique_ptr<OperatingSystem> system,
                                       SwapSteps* swapSteps)
    : system_(std::move(system)),
      database_(settings.database),
      logic_(window_, database_, transfer_, *system_, settings, swapSteps) {
  ErrorReport::setSecret(settings.database.password);
  window_.attach(logic_);
}

bool UpdaterApplication::start() {
  // The title the task bar shows; the window keeps its own caption.
  QApplication::setApplicationName(QString::fromUtf8(texts::kApplicationTitle));
  // The progress window and the message boxes share the main window's font.
  QApplication::setFont(windowFont());
  ErrorReport::run([this] { logic_.FormCreate(); });
  if (logic_.outcome() == UpdateOutcome::AlreadyRunning) return false;
  window_.show();
  window_.raise();
  window_.activateWindow();
  return true;
}

}  // namespace tervane
