#pragma once

#include <string>

#include "updater/download/release_download.h"
#include "updater/stage/release_staging.h"
#include "updater/swap/release_swap.h"

namespace tervane {

// The message that tells the user why nothing was installed.
std::string fetchFailureMessage(const Problem& problem);

// Why the downloaded release was not installed: the check it failed, or the
// items that failed (the first few of them by name); nothing was changed.
std::string refusedReleaseMessage(const StagingReport& report);

// What a failed swap left: the old release again, or a mixed installation.
std::string failedSwapMessage(const SwapResult& result);

// What the start-up did with a swap that an earlier run left unfinished;
// empty when there was none.
std::string recoveryMessage(const Recovery& recovery);

}  // namespace tervane
