#pragma once

#include <string>
#include <vector>

#include "updater/common/result.h"
#include "updater/download/release_download.h"
#include "updater/stage/release_staging.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/release_swap.h"

namespace tervane {

// The message that tells the user why nothing was installed.
std::string fetchFailureMessage(const Problem& problem);

// Why the downloaded release was not installed: `refusal`, one sentence
// without its full stop; nothing was changed.
std::string refusedReleaseMessage(const std::string& refusal);

// The same for a release that was not staged, `reason` being why, as
// stageRelease tells it: the check it failed, or the items that failed (the
// first few of them by name).
std::string notStagedMessage(const std::string& reason);

// What a failed swap left: the old release again, or a mixed installation.
std::string failedSwapMessage(const Problem& swapped);

// The log's lines on what a rollback did: the files put back, the files it
// could not put back, each named up to a few and then counted; none when it
// had nothing to do.
std::vector<std::string> rollbackLines(const SwapRollback& rollback);

// What the start-up did with a swap that an earlier run left unfinished;
// empty when there was none.
std::string recoveryMessage(const Result<Recovery>& recovery);

}  // namespace tervane
