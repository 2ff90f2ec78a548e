// Recovery at start-up of a swap that an earlier run left in the middle: the
// journal is checked, then the swap completed or rolled back.
#include "updater/swap/interrupted_swap.h"

#include <utility>

#include "updater/common/texts.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/platform/update_lock.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane {
namespace {

bool exists(const std::string& path) { return entryKindAt(path) != EntryKind::None; }

// Whether a journal read back is one this updater could have written.
bool isOwnPlan(const SwapPlan& plan) {
  if (plan.staging != kStagingFolder) return false;
  for (const SwapPlan::File& file : plan.files)
    if (!file.backup.empty() && !isBackupOf(file.path, file.backup)) return false;
  return true;
}

// Follows the journal in `download`, which this user's updater wrote.
Result<Recovery> followJournal(const std::string& installation, const std::string& download) {
  const std::string journal = journalIn(download);
  const std::string shown = installation + kSwapJournalFile;
  SwapPlan plan;
  bool committed = false;
  const Result<std::string> text = readSmallFile(journal, kLargestJournal);
  if (!text || !parseJournal(text.value(), plan, committed) || !isOwnPlan(plan))
    return refused(texts::kJournalUnreadable + shown + (text ? "" : " (" + text.reason() + ")"));
  if (committed) {
    removeSwapLeftovers(installation, download, plan);
    return Recovery{Recovery::Outcome::Completed, plan.release, {}};
  }
  SwapRollback rollback;
  const Status rolledBack = rollBackSwap(installation, download, plan, &rollback);
  if (!rolledBack) return Problem{ProblemKind::Broken, rolledBack.reason()};
  removeStagingAndJournal(installation, download);
  return Recovery{Recovery::Outcome::RolledBack, plan.release, std::move(rollback)};
}

}  // namespace

bool swapPending(const std::string& download) { return exists(journalIn(download)); }

Result<Recovery> finishInterruptedSwap(const std::string& installation) {
  // Only the updater's own download folder holds a journal it follows; any
  // other is reported and left alone (the update sets such a folder aside).
  const auto opened = DownloadFolder::openOwn(installation);
  if (!opened || !opened.value()) {
    if (!opened && exists(installation + kSwapJournalFile))
      return refused(texts::kJournalNotTrusted + installation + kSwapJournalFile + " (" +
                     opened.reason() + ")");
    return Recovery{};
  }
  const auto& download = opened.value();
  // Under the lock of the folder opened here, not of whatever bears its
  // name: a journal or a staging folder in a download folder whose lock
  // another updater holds is that updater's work in progress.
  const auto lock = UpdateLock::take(download->path());
  const std::string journal = journalIn(download->path());
  if (!lock) {
    // A swap left in the middle that no lock lets this run finish is said,
    // not passed over as if there were none.
    if (lock.kind() == ProblemKind::Busy || !exists(journal)) return Recovery{};
    return failed(lock.reason());
  }
  if (!exists(journal)) {
    // An update killed while it was staging leaves its staging folder.
    removeStagingFolder(download->path());
    removeHeldBackups(installation, download->path());
    return Recovery{};
  }
  if (!ownedByRunningUser(journal)) {
    // Not written by this user: set aside, never followed.
    setAside(journal);
    return refused(texts::kJournalNotTrusted + installation + kSwapJournalFile + " (" +
                   texts::kJournalSetAside + ")");
  }
  Result<Recovery> recovery = followJournal(installation, download->path());
  if (!swapPending(download->path())) removeHeldBackups(installation, download->path());
  return recovery;
}

}  // namespace tervane
