// The console program's entry point: the command line without a window.
#include <windows.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "updater/app/command_line.h"
#include "updater/common/texts.h"
#include "updater/platform/native_system.h"
#include "updater/ui/unattended/windowless_program.h"

int main(int argc, char** argv) {
  // The program's texts are UTF-8.
  SetConsoleOutputCP(CP_UTF8);
  const tervane::CommandLine line =
      tervane::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  tervane::NativeSystem system;
  if (const std::optional<int> status = tervane::runWithoutWindow(line, system)) return *status;
  std::cerr << tervane::texts::kNoWindowInThisBuild << std::endl;
  return tervane::kNoDisplayError;
}
