#pragma once

#include <map>
#include <string>

#include "updater/platform/file_system.h"
#include "updater/swap/swap_journal.h"

namespace tervane {

// The installation's "download" folder holds the journal of a running swap
// and the staging folder. The swap reaches them through the download
// folder as opened for the run (`download`, see DownloadFolder); the
// installation's own files through folders reached from `installation` (a
// native folder ending in a separator) without following a link.
inline constexpr char kDownloadFolder[] = "download";
inline constexpr char kSwapJournalName[] = "aggiornamento.journal";
inline constexpr char kStagingName[] = "staging";
// As the journal names them, relative to the installation.
inline constexpr char kSwapJournalFile[] = "download/aggiornamento.journal";
inline constexpr char kStagingFolder[] = "download/staging";

// Plans the swap of the release staged in the staging folder into the
// installation: the folders to make, the files to put in place and the
// backups of the installed ones. Answers why it cannot be done (in
// Italian), or empty when planned.
// With `written` (the staged files' identities as the reader wrote them),
// a staging folder whose files are not exactly those is refused.
std::string planSwap(const std::string& installation, const std::string& download, SwapPlan& plan,
                     const std::map<std::string, FileIdentity>* written = nullptr);

enum class SwapOutcome {
  Completed,   // every file is the new release's
  RolledBack,  // every file is the old release's again
  Broken,      // the rollback failed too; the journal is kept for the next start
};

struct SwapResult {
  SwapOutcome outcome = SwapOutcome::Completed;
  std::string detail;  // what failed, for the user; empty when completed
};

// Runs the planned swap: the journal is written and flushed, then each
// installed file is renamed to its backup and the staged file renamed in,
// and the journal gets its last line. A failure rolls every step back.
SwapResult swapRelease(const std::string& installation, const std::string& download,
                       const SwapPlan& plan);

// After a complete swap: removes the backups, the staging folder and, last,
// the journal. Tervane may already run again meanwhile.
void removeSwapLeftovers(const std::string& installation, const std::string& download,
                         const SwapPlan& plan);

enum class RecoveryOutcome {
  NothingToDo,
  Completed,   // the interrupted swap was finished
  RolledBack,  // the interrupted swap was undone
  Failed,      // the journal could not be read or followed; it is kept
};

struct Recovery {
  RecoveryOutcome outcome = RecoveryOutcome::NothingToDo;
  std::string release;  // the release the swap was installing
  std::string detail;
};

// Removes the staging folder from `download` and what it holds, never
// through a link, whatever its depth. A staging folder that cannot be
// removed is renamed aside. False when the staging name is still taken.
bool removeStagingFolder(const std::string& download);

// Whether the journal of a swap lies in the download folder: a swap that
// could not be finished or rolled back, which no new update may overwrite.
bool swapPending(const std::string& download);

// Finishes a swap that was interrupted (the updater was killed, the
// machine lost power): completed when its journal says every file was in
// place, else rolled back. Nothing is done while another updater holds the
// installation's lock (see UpdateLock). Removes a staging folder left without a
// journal. A journal is followed only when the updater could have written
// it: in a download folder of the running user's own (see DownloadFolder),
// owned by that user, a regular file of the updater's own form naming only
// backups of its own shape. Any other journal is reported and nothing is
// removed.
Recovery finishInterruptedSwap(const std::string& installation);

}  // namespace tervane
