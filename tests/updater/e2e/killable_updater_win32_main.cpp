// The Windows twin of TervaneUpdater_killable: the program's runs without a
// window, ended by TerminateProcess once step N of the swap is done
// (TERVANE_UPDATER_KILL_AFTER_SWAP_STEP=N).
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/updater/e2e/kill_after_step.h"
#include "updater/app/command_line.h"
#include "updater/platform/native_system.h"
#include "updater/ui/unattended/windowless_program.h"

int main(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  const char* step = std::getenv("TERVANE_UPDATER_KILL_AFTER_SWAP_STEP");
  tervane::test::KillAfterStep killer(step != nullptr ? std::atoi(step) : 0);
  const tervane::CommandLine line =
      tervane::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  tervane::NativeSystem system;
  const std::optional<int> status = tervane::runWithoutWindow(line, system, &killer);
  return status ? *status : tervane::kNoDisplayError;
}
