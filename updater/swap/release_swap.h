#pragma once

#include <string>

#include "updater/common/result.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_plan.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

// Runs the planned swap: the journal is written and flushed, then each
// installed file is renamed to its backup and the staged file renamed in,
// and the journal gets its last line. A failure rolls every step back: the
// problem is RolledBack, or Broken when the rollback failed too (the
// journal is then kept for the next start). `steps`, when given, is told of
// each step done.
Status swapRelease(const std::string& installation, const std::string& download,
                   const SwapPlan& plan, SwapSteps* steps = nullptr);

// How many steps a complete swap of `plan` takes, its last line included.
int swapStepCount(const SwapPlan& plan);

// Puts back what a swap of `plan` changed, whichever of its steps were
// taken: each backup returns to its place, each new file that had none goes
// back into the staging folder (nothing is removed), each folder made goes
// when empty. The journal and the staging folder are left. Failed when a
// file could not be put back.
Status rollBackSwap(const std::string& installation, const std::string& download,
                    const SwapPlan& plan);

}  // namespace tervane
