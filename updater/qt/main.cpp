/*
 * Starts the updater: settings are read from TervaneUpdater.ini in the executable's own folder. A
 * settings error is shown as a box and exits with 1 before the event loop runs; otherwise the
 * updater is started and Qt's event loop runs.
 */
#include <memory>

#include "updater/core/paths.h"
#include "updater/core/settings.h"
#include "updater/os/posix_system.h"
#include "updater/qt/error_report.h"
#include "updater/qt/updater_application.h"

int main(int argc, char** argv) {
  tervane::ReportingApplication application(argc, argv);
  auto system = std::make_unique<tervane::PosixSystem>();

  tervane::Settings settings;
  try {
    settings = tervane::loadSettings(tervane::folderOf(system->ownExecutablePath()) +
                                     "TervaneUpdater.ini");
  } catch (const tervane::SettingsError& error) {
    tervane::ErrorReport::report(error.what());
    return 1;
  }

  tervane::UpdaterApplication updater(std::move(settings), std::move(system));
  updater.start();
  return application.exec();
}
