#pragma once

#include <string>
#include <vector>

#include "updater/common/result.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_plan.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

// What a rollback of a swap did: the files it put back as they were before
// the swap, and those it could not; paths relative to the installation.
struct SwapRollback {
  std::vector<std::string> putBack;
  std::vector<std::string> notPutBack;
};

// Runs the planned swap: the journal is written and flushed, then each
// installed file is renamed to its backup and the staged file renamed in,
// and the journal gets its last line. A failure rolls every step back: the
// problem is RolledBack, or Broken when the rollback failed too (the
// journal is then kept for the next start). `steps`, when given, is told of
// each step done; `rollback`, when given, gets what a rollback did.
Status swapRelease(const std::string& installation, const std::string& download,
                   const SwapPlan& plan, SwapSteps* steps = nullptr,
                   SwapRollback* rollback = nullptr);

// How many steps a complete swap of `plan` takes, its last line included.
int swapStepCount(const SwapPlan& plan);

// Puts back what a swap of `plan` changed, whichever of its steps were
// taken: each backup returns to its place, each new file that had none goes
// back into the staging folder (nothing is removed), each folder made goes
// when empty. The journal and the staging folder are left. Failed when a
// file could not be put back. `rollback`, when given, gets the files put
// back and those not.
Status rollBackSwap(const std::string& installation, const std::string& download,
                    const SwapPlan& plan, SwapRollback* rollback = nullptr);

}  // namespace tervane
