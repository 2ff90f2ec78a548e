// TervaneUpdater for the tests that kill it in the middle of a swap: with
// TERVANE_UPDATER_KILL_AFTER_SWAP_STEP=N it ends itself as a kill would
// (SIGKILL; on Windows TerminateProcess) once step N of its swap (1 = the
// journal written) is done. Without the variable it is TervaneUpdater.
#include <cstdlib>

#include "updater/platform/file_system.h"
#include "updater/swap/swap_steps.h"
#include "updater/ui/qt/updater_program.h"

namespace {

class KillAfterStep : public tervane::SwapSteps {
 public:
  explicit KillAfterStep(int step) : step_(step) {}
  void afterStep(int step) override {
    if (step == step_) tervane::endProcessAbruptly();
  }

 private:
  int step_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* step = std::getenv("TERVANE_UPDATER_KILL_AFTER_SWAP_STEP");
  KillAfterStep killer(step != nullptr ? std::atoi(step) : 0);
  return tervane::runUpdaterProgram(argc, argv, &killer);
}
