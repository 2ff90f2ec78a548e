#pragma once

#include "updater/flow/installation.h"
#include "updater/flow/run_context.h"

namespace tervane {

// Finds Tervane's installation at start-up: beside the updater, else in the
// fallback folder; then opens its download folder, takes its lock and
// checks that its folders are safe to take a release from.
class InstallationDiscovery {
 public:
  InstallationDiscovery(RunContext& run, Installation& installation)
      : run_(run), installation_(installation) {}

  // Sets `cartellainst` and `fileprogramma` to the installation found;
  // ends the run when another updater holds its lock.
  void discover();

 private:
  void found();
  void endAlreadyRunning();
  void checkFolderSafety();

  RunContext& run_;
  Installation& installation_;
};

}  // namespace tervane
