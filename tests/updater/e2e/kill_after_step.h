#pragma once

#include "updater/platform/file_system.h"
#include "updater/swap/swap_steps.h"

namespace tervane::test {

// Ends the process as a kill would (SIGKILL; on Windows TerminateProcess)
// once the given step of the swap is done; step 0 never comes.
class KillAfterStep : public SwapSteps {
 public:
  explicit KillAfterStep(int step) : step_(step) {}
  void afterStep(int step) override {
    if (step == step_) endProcessAbruptly();
  }

 private:
  int step_;
};

}  // namespace tervane::test
