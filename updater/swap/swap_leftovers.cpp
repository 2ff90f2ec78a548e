// What a swap leaves behind goes: the backups after a complete swap, the
// staging folder (set aside when it cannot be removed) and the journal.
#include "updater/swap/swap_leftovers.h"

#include "updater/platform/download_folder.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_layout.h"

namespace tervane {
namespace {

// How many set-aside names a folder may take: "staging.scartata-N", ...
constexpr int kMostSetAside = 16;

std::string setAsideName(const std::string& path, int n) {
  return path + "." + kSetAsideName + std::to_string(n);
}

}  // namespace

void removeSwapLeftovers(const std::string& installation, const std::string& download,
                         const SwapPlan& plan, SwapSteps* steps) {
  for (const SwapPlan::File& file : plan.files)
    if (!file.backup.empty()) removeFileBelow(installation, file.backup);
  if (steps != nullptr) steps->afterStep(swapStepCount(plan) + 1);
  removeStagingAndJournal(installation, download);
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
