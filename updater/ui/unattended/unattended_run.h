#pragma once

#include <ostream>

#include "updater/app/settings.h"
#include "updater/platform/operating_system.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

// Exit statuses of `TervaneUpdater --unattended`.
enum UnattendedStatus {
  kUpToDateOrUpdated = 0,
  kNoReleaseRow = 1,
  kUpdateFailed = 2,    // nothing installed, or the installation rolled back
  kNoInstallation = 3,  // a newer release, but no installation of Tervane to update
  kAlreadyRunning = 4,  // another updater works on the installation: nothing done
};

// The whole run with nobody there and no window: the check and, when a
// newer release is offered, the update. Progress goes to `out`; the reason
// of a failure to `err` (the database password masked). Answers the exit
// status. `swapSteps`, when given, observes the swap.
int runUnattended(const Settings& settings, OperatingSystem& system, std::ostream& out,
                  std::ostream& err, SwapSteps* swapSteps = nullptr);

}  // namespace tervane
