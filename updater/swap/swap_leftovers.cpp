// What a swap leaves behind goes: the backups after a complete swap, the
// staging folder (set aside when it cannot be removed) and the journal.
#include "updater/swap/swap_leftovers.h"

#include "updater/platform/download_folder.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_layout.h"

namespace tervane {
namespace {

// How many set-aside names a folder may take: "staging.scartata-N", ...
constexpr int kMostSetAside = 16;

std::string setAsideName(const std::string& path, int n) {
  return path + "." + kSetAsideName + std::to_string(n);
}

bool exists(const std::string& path) { return entryKindAt(path) != EntryKind::None; }

// The held backups listed in `download`, or an empty list; `trusted` is
// false for a list that is there but not this user's whole one.
SwapPlan heldBackupsListed(const std::string& download, bool& trusted) {
  const std::string list = heldBackupsIn(download);
  SwapPlan held;
  trusted = true;
  if (!exists(list)) return held;
  bool whole = false;
  const Result<std::string> text = readSmallFile(list, kLargestJournal);
  trusted = text && ownedByRunningUser(list) && parseJournal(text.value(), held, whole) && whole;
  if (!trusted) held.files.clear();
  return held;
}

// Removes each listed backup that is of a backup's shape; answers the list
// of those still there.
SwapPlan removeBackups(const std::string& installation, const SwapPlan& listed) {
  SwapPlan held{listed.release, listed.staging, {}, {}};
  for (const SwapPlan::File& file : listed.files) {
    if (file.backup.empty() || !isBackupOf(file.path, file.backup)) continue;
    if (!removeFileBelow(installation, file.backup) && exists(installation + file.backup))
      held.files.push_back(file);
  }
  return held;
}

void writeHeldBackups(const std::string& download, const SwapPlan& held) {
  if (held.files.empty())
    removeFile(heldBackupsIn(download));
  else
    writeFileDurably(heldBackupsIn(download), journalText(held) + kJournalCommitLine);
}

}  // namespace

void removeSwapLeftovers(const std::string& installation, const std::string& download,
                         const SwapPlan& plan, SwapSteps* steps) {
  const SwapPlan held = removeBackups(installation, plan);
  if (steps != nullptr) steps->afterStep(swapStepCount(plan) + 1);
  // Listed before the journal goes, with those of earlier swaps.
  if (!held.files.empty()) {
    bool trusted = true;
    SwapPlan listed = heldBackupsListed(download, trusted);
    if (!trusted) setAside(heldBackupsIn(download));
    listed.staging = held.staging;
    listed.release = held.release;
    listed.files.insert(listed.files.end(), held.files.begin(), held.files.end());
    writeHeldBackups(download, listed);
  }
  removeStagingAndJournal(installation, download);
}

void removeHeldBackups(const std::string& installation, const std::string& download) {
  bool trusted = true;
  const SwapPlan listed = heldBackupsListed(download, trusted);
  if (!trusted) {
    setAside(heldBackupsIn(download));
    return;
  }
  if (!listed.files.empty()) writeHeldBackups(download, removeBackups(installation, listed));
}

void removeStagingAndJournal(const std::string& installation, const std::string& download) {
  removeStagingFolder(download);
  syncFileSystemOf(installation);
  removeFile(journalIn(download));
}

bool removeStagingFolder(const std::string& download) {
  const std::string staging = stagingIn(download);
  // Folders set aside by earlier runs go when they can.
  for (int n = 1; n <= kMostSetAside; ++n)
    if (entryKindAt(setAsideName(staging, n)) != EntryKind::None)
      removeTree(setAsideName(staging, n));
  if (removeTree(staging)) return true;
  // What cannot be removed is renamed aside, so that the next update finds
  // the staging name free.
  return setAside(staging);
}

bool setAside(const std::string& path) {
  for (int n = 1; n <= kMostSetAside; ++n)
    if (renameToFree(path, setAsideName(path, n))) return true;
  return false;
}

}  // namespace tervane
