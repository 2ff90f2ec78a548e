#pragma once

namespace tervane {

// Told of each step of a swap once it is done: 1 is the journal written,
// then each folder made, each installed file renamed to its backup and each
// staged file renamed in, then the journal's last line, then the removal of
// the backups. The program runs its swaps unobserved; the tests observe
// them to stop a swap at any step, as a kill would.
class SwapSteps {
 public:
  virtual ~SwapSteps() = default;
  virtual void afterStep(int step) = 0;
};

}  // namespace tervane
