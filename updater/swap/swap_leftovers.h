#pragma once

#include <string>

#include "updater/swap/swap_plan.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

// After a complete swap: removes the backups, the staging folder and, last,
// the journal. Tervane may already run again meanwhile. Backups that cannot
// be removed yet are listed for removeHeldBackups. `steps`, when
// given, is told when the backups are gone (the step after the swap's own).
void removeSwapLeftovers(const std::string& installation, const std::string& download,
                         const SwapPlan& plan, SwapSteps* steps = nullptr);

// Removes the backups that earlier swaps could not remove (on Windows, of
// programs that were running then) and are free now; the others stay listed
// for the next run. A list this user did not write is set aside unread.
void removeHeldBackups(const std::string& installation, const std::string& download);

// Removes the staging folder and the journal from `download`, the journal
// last.
void removeStagingAndJournal(const std::string& installation, const std::string& download);

// Removes the staging folder from `download` and what it holds, never
// through a link, whatever its depth. A staging folder that cannot be
// removed is renamed aside. False when the staging name is still taken.
bool removeStagingFolder(const std::string& download);

// Renames `path` aside to the first free "PATH.scartata-N" of a few; false
// when none was free.
bool setAside(const std::string& path);

}  // namespace tervane
