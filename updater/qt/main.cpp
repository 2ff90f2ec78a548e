#include <cstring>
#include <iostream>
#include <memory>

#include "updater/core/paths.h"
#include "updater/core/settings.h"
#include "updater/os/posix_system.h"
#include "updater/qt/error_report.h"
#include "updater/qt/updater_application.h"
#include "updater/unattended/unattended_run.h"

namespace {

constexpr char kUnattendedFlag[] = "--unattended";

bool unattended(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], kUnattendedFlag) == 0) return true;
  return false;
}

// Without a window: no Qt application is made, so no display is needed.
int runWithoutWindow(const std::string& settingsFile, tervane::PosixSystem& system) {
  tervane::Settings settings;
  try {
    settings = tervane::loadSettings(settingsFile);
  } catch (const tervane::SettingsError& error) {
    std::cerr << error.what() << std::endl;
    return tervane::kUpdateFailed;
  }
  return tervane::runUnattended(settings, system, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  auto system = std::make_unique<tervane::PosixSystem>();
  const std::string settingsFile =
      tervane::folderOf(system->ownExecutablePath()) + "TervaneUpdater.ini";
  if (unattended(argc, argv)) return runWithoutWindow(settingsFile, *system);

  tervane::ReportingApplication application(argc, argv);
  tervane::Settings settings;
  try {
    settings = tervane::loadSettings(settingsFile);
  } catch (const tervane::SettingsError& error) {
    tervane::ErrorReport::report(error.what());
    return 1;
  }

  tervane::UpdaterApplication updater(std::move(settings), std::move(system));
  updater.start();
  return application.exec();
}
