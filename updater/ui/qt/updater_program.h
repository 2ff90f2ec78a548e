#pragma once

#include "updater/swap/swap_steps.h"

namespace tervane {

// Runs TervaneUpdater with its command line and answers its exit status.
// `swapSteps`, when given, observes the update's swap.
int runUpdaterProgram(int argc, char** argv, SwapSteps* swapSteps = nullptr);

}  // namespace tervane
