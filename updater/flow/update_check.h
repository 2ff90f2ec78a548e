#pragma once

#include <string>

#include "updater/flow/run_context.h"
#include "updater/flow/tervane_restart.h"

namespace tervane {

// The update check: the release row is read and stamped, its `versione`
// shown and compared with the installed release; a newer one is offered,
// otherwise the run ends.
class UpdateCheck {
 public:
  UpdateCheck(RunContext& run, TervaneRestart& restart) : run_(run), restart_(restart) {}

  // Throws the database's errors.
  void run();

 private:
  void endUnusableRelease(const std::string& versione);
  void offerUpdate();
  void endUpToDate();

  RunContext& run_;
  TervaneRestart& restart_;
};

}  // namespace tervane
