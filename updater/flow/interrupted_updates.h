#pragma once

#include "updater/flow/run_context.h"

namespace tervane {

// At start-up, before anything else: a swap that an earlier run left in the
// middle (killed, power lost) is completed or rolled back, wherever the
// installation may be found; the user reads what became of it.
class InterruptedUpdates {
 public:
  explicit InterruptedUpdates(RunContext& run) : run_(run) {}

  // Leaves alone an installation whose lock another updater holds.
  void finish();

 private:
  RunContext& run_;
};

}  // namespace tervane
