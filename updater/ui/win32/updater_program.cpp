// The Windows program from its command line to its exit status: help, version, the unattended run
// or the window.
#include "updater/ui/win32/updater_program.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <memory>
#include <optional>

#include "updater/app/command_line.h"
#include "updater/app/settings.h"
#include "updater/common/error_explanation.h"
#include "updater/platform/native_system.h"
#include "updater/platform/wide_text.h"
#include "updater/ui/unattended/unattended_run.h"
#include "updater/ui/unattended/windowless_program.h"
#include "updater/ui/win32/console_output.h"
#include "updater/ui/win32/message_boxes.h"
#include "updater/ui/win32/updater_application.h"

namespace tervane {

// CommandLineToArgvW splits the UTF-16 command line into one allocated array, which is released
// with LocalFree once each entry is converted. Entry 0 is the program itself and is skipped; when
// the split fails, `wide` is null, the loop does not run and the list is empty.
std::vector<std::string> commandLineArguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

int runUpdaterProgram(const std::vector<std::string>& arguments) {
  const CommandLine line = parseCommandLine(arguments);
  auto system = std::make_unique<NativeSystem>();
  // Help, version and the unattended run write through the ConsoleOutput, which lives only for
  // this block.
  if (line.mode != RunMode::Window) {
    const ConsoleOutput output;
    // A status from runWithoutWindow ends the program with it; an empty optional falls through to
    // the window.
    if (const std::optional<int> status = runWithoutWindow(line, *system)) return *status;
  }
  Settings settings;
  try {
    // A settings file that cannot be read or understood stops the program with status 1, before
    // any window exists.
    settings = loadSettings(settingsFileBeside(*system));
  } catch (const SettingsError& error) {
    showErrorBox(nullptr, explainedError(error));
    return 1;
  }
  Win32UpdaterApplication updater(std::move(settings), std::move(system));
  // start() fails only when another updater already holds the installation, so that case has its
  // own exit status.
  if (!updater.start()) return kAlreadyRunning;
  return updater.run();
}

}  // namespace tervane
