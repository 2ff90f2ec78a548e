#pragma once

#include <string>
#include <vector>

#include "updater/flow/installation.h"
#include "updater/flow/run_context.h"

namespace tervane {

// Tervane's processes around an update: ended for the swap, started again
// once the run ends.
class TervaneRestart {
 public:
  TervaneRestart(RunContext& run, const Installation& installation)
      : run_(run), installation_(installation) {}

  // Ends the user's running copies of Tervane for the swap; answers the
  // copies of other users, which are left running.
  std::vector<std::string> Termina_Applicazione();
  // Starts Tervane, unless its folders are unsafe to start it from.
  void start();
  // After an update that did not go through: starts Tervane unless a copy
  // that the update never ended still runs.
  void startUnlessLeftRunning();

 private:
  std::string programTargetName() const;

  RunContext& run_;
  const Installation& installation_;
  bool ended_ = false;  // the update ended Tervane for the swap
};

}  // namespace tervane
