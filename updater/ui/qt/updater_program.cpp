// The program from its command line to its exit status: help, version, the
// unattended run or the window.
#include "updater/ui/qt/updater_program.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "updater/app/command_line.h"
#include "updater/app/settings.h"
#include "updater/common/error_explanation.h"
#include "updater/platform/native_system.h"
#include "updater/ui/qt/display_start.h"
#include "updater/ui/qt/error_report.h"
#include "updater/ui/qt/updater_application.h"
#include "updater/ui/unattended/unattended_run.h"
#include "updater/ui/unattended/windowless_program.h"

namespace tervane {

int runUpdaterProgram(int argc, char** argv, SwapSteps* swapSteps) {
  // argv[0], the program's own path, is not part of the parsed line.
  const tervane::CommandLine line =
      tervane::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  auto system = std::make_unique<tervane::NativeSystem>();
  // When the line is handled without a window, its status ends the program before any QApplication
  // exists.
  if (const std::optional<int> status = tervane::runWithoutWindow(line, *system, swapSteps))
    return *status;
  // Read before system is moved into the updater below.
  const std::string settingsFile = tervane::settingsFileBeside(*system);

  // Optional so that the application can be made inside the inner scope and still outlive it.
  std::optional<tervane::ReportingApplication> application;
  {
    // watched covers only the QApplication's construction; its scope closes right after.
    const tervane::DisplayStart watched;
    application.emplace(argc, argv);
  }
  tervane::Settings settings;
  try {
    // A settings error is reported and ends the run with status 1, before the window is made.
    settings = tervane::loadSettings(settingsFile);
  } catch (const tervane::SettingsError& error) {
    tervane::ErrorReport::report(tervane::explainedError(error));
    return 1;
  }

  tervane::UpdaterApplication updater(std::move(settings), std::move(system), swapSteps);
  // When start() reports another updater at work, the event loop is never entered.
  if (!updater.start()) return tervane::kAlreadyRunning;
  return application->exec();
}

}  // namespace tervane
