#pragma once

#include <string>

#include "updater/common/result.h"
#include "updater/swap/release_swap.h"

namespace tervane {

// What the start-up did with a swap that an earlier run left unfinished.
struct Recovery {
  enum class Outcome {
    NothingToDo,
    Completed,   // the interrupted swap was finished
    RolledBack,  // the interrupted swap was undone
  };
  Outcome outcome = Outcome::NothingToDo;
  std::string release;    // the release the swap was installing
  SwapRollback rollback;  // what was put back, when rolled back
};

// Finishes a swap that was interrupted (the updater was killed, the
// machine lost power): completed when its journal says every file was in
// place, else rolled back. Nothing is done while another updater holds the
// installation's lock (see UpdateLock). Removes a staging folder left without a
// journal. A journal is followed only when the updater could have written
// it: in a download folder of the running user's own (see DownloadFolder),
// owned by that user, a regular file of the updater's own form naming only
// backups of its own shape. Any other journal is refused, and nothing is
// removed; a rollback that fails is Broken, its journal kept.
Result<Recovery> finishInterruptedSwap(const std::string& installation);

// Whether the journal of a swap lies in the download folder: a swap that
// could not be finished or rolled back, which no new update may overwrite.
bool swapPending(const std::string& download);

}  // namespace tervane
