// The program from its command line to its exit status: help, version, the
// unattended run or the window.
#include "updater/ui/qt/updater_program.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "updater/app/command_line.h"
#include "updater/app/settings.h"
#include "updater/common/error_explanation.h"
#include "updater/platform/native_system.h"
#include "updater/platform/paths.h"
#include "updater/ui/qt/display_start.h"
#include "updater/ui/qt/error_report.h"
#include "updater/ui/qt/updater_application.h"
#include "updater/ui/unattended/unattended_run.h"

namespace {

// Without a window: no Qt application is made, so no display is needed.
int runWithoutWindow(const std::string& settingsFile, tervane::NativeSystem& system,
                     tervane::SwapSteps* swapSteps) {
  tervane::Settings settings;
  try {
    settings = tervane::loadSettings(settingsFile);
  } catch (const tervane::SettingsError& error) {
    std::cerr << tervane::explainedError(error) << std::endl;
    return tervane::kUpdateFailed;
  }
  return tervane::runUnattended(settings, system, std::cout, std::cerr, swapSteps);
}

}  // namespace

namespace tervane {

int runUpdaterProgram(int argc, char** argv, SwapSteps* swapSteps) {
  const tervane::CommandLine line =
      tervane::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  auto system = std::make_unique<tervane::NativeSystem>();
  switch (line.mode) {
    case tervane::RunMode::Help:
      std::cout << tervane::usageText();
      return 0;
    case tervane::RunMode::Version:
      std::cout << tervane::versionText(system->ownFileVersion());
      return 0;
    case tervane::RunMode::Refused:
      std::cerr << "TervaneUpdater: opzione sconosciuta: " << line.refused << "\n\n"
                << tervane::usageText();
      return tervane::kUsageError;
    case tervane::RunMode::Unattended:
    case tervane::RunMode::Window:
      break;
  }
  const std::string settingsFile =
      tervane::folderOf(system->ownExecutablePath()) + "TervaneUpdater.ini";
  if (line.mode == tervane::RunMode::Unattended)
    return runWithoutWindow(settingsFile, *system, swapSteps);

  std::optional<tervane::ReportingApplication> application;
  {
    const tervane::DisplayStart watched;
    application.emplace(argc, argv);
  }
  tervane::Settings settings;
  try {
    settings = tervane::loadSettings(settingsFile);
  } catch (const tervane::SettingsError& error) {
    tervane::ErrorReport::report(tervane::explainedError(error));
    return 1;
  }

  tervane::UpdaterApplication updater(std::move(settings), std::move(system), swapSteps);
  if (!updater.start()) return tervane::kAlreadyRunning;
  return application->exec();
}

}  // namespace tervane
