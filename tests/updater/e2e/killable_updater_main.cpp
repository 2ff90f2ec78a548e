// TervaneUpdater for the tests that kill it in the middle of a swap: with
// TERVANE_UPDATER_KILL_AFTER_SWAP_STEP=N it ends itself as a kill would
// once step N of its swap (1 = the journal written) is done. Without the
// variable it is TervaneUpdater.
#include <cstdlib>

#include "tests/updater/e2e/kill_after_step.h"
#include "updater/ui/qt/updater_program.h"

int main(int argc, char** argv) {
  const char* step = std::getenv("TERVANE_UPDATER_KILL_AFTER_SWAP_STEP");
  tervane::test::KillAfterStep killer(step != nullptr ? std::atoi(step) : 0);
  return tervane::runUpdaterProgram(argc, argv, &killer);
}
