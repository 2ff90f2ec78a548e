// The program's answers to a command line that needs no window.
#include "updater/ui/unattended/windowless_program.h"

#include <iostream>

#include "updater/app/settings.h"
#include "updater/common/error_explanation.h"
#include "updater/platform/paths.h"
#include "updater/ui/unattended/unattended_run.h"

namespace tervane {
namespace {

// Settings that fail to load end the run with kUpdateFailed before any database or transfer step,
// with the explanation on std::cerr. Only SettingsError is caught here.
int runUnattendedWithSettings(const std::string& settingsFile, NativeSystem& system,
                              SwapSteps* swapSteps) {
  Settings settings;
  try {
    settings = loadSettings(settingsFile);
  } catch (const SettingsError& error) {
    std::cerr << explainedError(error) << std::endl;
    return kUpdateFailed;
  }
  return runUnattended(settings, system, std::cout, std::cerr, swapSteps);
}

}  // namespace

std::string settingsFileBeside(const NativeSystem& system) {
  // The file name is appended directly to what folderOf returns for the program's own path, so the
  // current directory plays no part.
  return folderOf(system.ownExecutablePath()) + "TervaneUpdater.ini";
}

std::optional<int> runWithoutWindow(const CommandLine& line, NativeSystem& system,
                                    SwapSteps* swapSteps) {
  // Help and Version print to std::cout and give 0. A refused option prints to std::cerr with the
  // usage and gives kUsageError. Window falls through to nullopt, which tells the caller to open
  // the window.
  switch (line.mode) {
    case RunMode::Help:
      std::cout << usageText();
      return 0;
    case RunMode::Version:
      std::cout << versionText(system.ownFileVersion());
      return 0;
    case RunMode::Refused:
      std::cerr << "TervaneUpdater: opzione sconosciuta: " << line.refused << "\n\n" << usageText();
      return kUsageError;
    case RunMode::Unattended:
      return runUnattendedWithSettings(settingsFileBeside(system), system, swapSteps);
    case RunMode::Window:
      break;
  }
  return std::nullopt;
}

}  // namespace tervane
