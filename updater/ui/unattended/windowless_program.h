#pragma once

#include <optional>
#include <string>

#include "updater/app/command_line.h"
#include "updater/platform/native_system.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

// The settings file beside the program.
std::string settingsFileBeside(const NativeSystem& system);

// Runs what the command line asks when it needs no window (help, version, a
// refused option, the unattended run) and answers its exit status; nothing
// when the window is to be opened. `swapSteps`, when given, observes the swap.
std::optional<int> runWithoutWindow(const CommandLine& line, NativeSystem& system,
                                    SwapSteps* swapSteps = nullptr);

}  // namespace tervane
