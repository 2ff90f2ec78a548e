#pragma once

#include <optional>
#include <string>
#include <vector>

#include "updater/download/release_download.h"
#include "updater/flow/installation.h"
#include "updater/flow/run_context.h"
#include "updater/flow/tervane_restart.h"
#include "updater/stage/release_staging.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_plan.h"

namespace tervane {

// The update of the offered release, step by step: download the release
// into the installation's "download" folder and stage it there, each item
// checked, while Tervane still runs; only then end Tervane, swap the staged
// files in, record the release and start Tervane again. A release goes in
// whole or not at all, and only a complete swap is reported as done.
class UpdateRun {
 public:
  UpdateRun(RunContext& run, const Installation& installation, TervaneRestart& restart)
      : run_(run), installation_(installation), restart_(restart) {}

  // Runs the steps in order; the first that fails ends the run with the
  // user told why. Throws only the errors of the window.
  void run();

 private:
  bool preconditionsHold();
  std::optional<FetchedRelease> fetch();
  std::optional<StagedFiles> stage(const FetchedRelease& fetched);
  std::optional<SwapPlan> plan(const StagedFiles& staged);
  void endTervane();
  bool swap(const SwapPlan& plan);
  void finish();
  void removeLeftovers(const SwapPlan& plan);

  void showDownloading();
  void showInstalling();
  void endUnchanged(UpdateOutcome outcome, const std::string& reason);
  void endSwapFailed(const Problem& swapped);

  RunContext& run_;
  const Installation& installation_;
  TervaneRestart& restart_;
  std::string release_;         // the release row's `versione`
  std::string downloadFolder_;  // the installation's, opened for the run
  // Copies of Tervane of other users that the update left running.
  std::vector<std::string> othersLeft_;
};

}  // namespace tervane
