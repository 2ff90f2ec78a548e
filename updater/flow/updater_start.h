#pragma once

#include "updater/flow/installation.h"
#include "updater/flow/run_context.h"

namespace tervane {

// The window's creation: interrupted updates finished, the database
// connected, the installation found and the release it has now read.
class UpdaterStart {
 public:
  UpdaterStart(RunContext& run, Installation& installation)
      : run_(run), installation_(installation) {}

  // Throws the database's error once the rest is done, when the server
  // could not be reached.
  void run();

 private:
  void readInstalledRelease();

  RunContext& run_;
  Installation& installation_;
};

}  // namespace tervane
