#include "updater/swap/release_swap.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include "updater/common/texts.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/platform/paths.h"
#include "updater/platform/update_lock.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

constexpr char kBackupSuffix[] = ".tervane-old";
// How many set-aside names a folder may take: "staging.scartata-N", ...
constexpr int kMostSetAside = 16;
constexpr int64_t kLargestJournal = int64_t{256} << 20;
// The longest name a folder entry may have (bytes on Linux, UTF-16 units on
// Windows: counting bytes errs on the safe side).
constexpr size_t kLongestName = 255;

// For the tests that kill the updater in the middle of a swap: with
// TERVANE_UPDATER_KILL_AFTER_SWAP_STEP=N the process ends itself as a kill
// would (SIGKILL; on Windows TerminateProcess) once step N of its swap (1 =
// the journal written) is done.
void swapStepDone() {
  static const char* const killAfter = std::getenv("TERVANE_UPDATER_KILL_AFTER_SWAP_STEP");
  static int done = 0;
  if (killAfter != nullptr && ++done == std::atoi(killAfter)) endProcessAbruptly();
}

using Kind = EntryKind;

bool exists(const std::string& path) { return entryKindAt(path) != Kind::None; }

// The journal and the staging folder in the download folder as opened for
// the run.
std::string journalIn(const std::string& download) { return download + "/" + kSwapJournalName; }
std::string stagedName(const std::string& path) { return std::string(kStagingName) + "/" + path; }

// The backup names a swap gives the file at `path`, without the "-N" that
// makes one free: ".NAME.tervane-old" beside it, or ".tervane-old" when the
// name is too long for that.
std::string backupBase(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  return name.size() + std::strlen(kBackupSuffix) + 8 > kLongestName
             ? folder + kBackupSuffix
             : folder + "." + name + kBackupSuffix;
}

// Whether `backup` is a name the swap gives the file at `path`.
bool isBackupOf(const std::string& path, const std::string& backup) {
  const std::string base = backupBase(path);
  if (backup.compare(0, base.size(), base) != 0) return false;
  const std::string counter = backup.substr(base.size());
  if (counter.empty()) return true;
  return counter.size() > 1 && counter.size() <= 8 && counter[0] == '-' &&
         counter.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string renameFailure(const std::string& from, const std::string& to) {
  return "impossibile rinominare " + from + " in " + to + " (" + lastFileError() + ")";
}

// A name beside `path` that is neither in the installation nor taken by
// the release itself; empty when the folder cannot be looked at.
std::string backupFor(const std::string& installation, const std::string& path,
                      const std::set<std::string>& taken) {
  const std::string base = backupBase(path);
  std::string backup = base;
  for (int n = 1; n < 10000000; ++n) {
    const Kind there = entryKindBelow(installation, backup);
    if (there == Kind::Other) return {};
    if (there == Kind::None && taken.count(backup) == 0) return backup;
    backup = base + "-" + std::to_string(n);
  }
  return {};
}

// Puts back what a swap changed: each backup returns to its place, each
// new file that had none goes back into the staging folder (nothing is
// removed), each folder made goes when empty. Steps not yet taken are
// recognised by the files that are still where they were. Every step goes
// through folders reached without following a link.
bool rollBack(const std::string& installation, const std::string& download, const SwapPlan& plan,
              std::string& detail) {
  bool whole = true;
  for (auto file = plan.files.rbegin(); file != plan.files.rend(); ++file) {
    const std::string target = installation + file->path;
    if (!file->backup.empty()) {
      if (entryKindBelow(installation, file->backup) != Kind::None &&
          !renameBelow(installation, file->backup, installation, file->path, true)) {
        whole = false;
        detail = renameFailure(installation + file->backup, target);
      }
    } else if (entryKindBelow(download, stagedName(file->path)) == Kind::None &&
               entryKindBelow(installation, file->path) != Kind::None) {
      if (!renameBelow(installation, file->path, download, stagedName(file->path), false)) {
        whole = false;
        detail = renameFailure(target, installation + kStagingFolder + "/" + file->path);
      }
    }
  }
  for (auto folder = plan.folders.rbegin(); folder != plan.folders.rend(); ++folder)
    removeEmptyFolderBelow(installation, *folder);
  return whole;
}

// Removes the staging folder and the journal, the journal last.
void removeSwapFiles(const std::string& installation, const std::string& download) {
  removeStagingFolder(download);
  syncFileSystemOf(installation);
  removeFile(journalIn(download));
}

void removeBackups(const std::string& installation, const SwapPlan& plan) {
  for (const SwapPlan::File& file : plan.files)
    if (!file.backup.empty()) removeFileBelow(installation, file.backup);
}

// Whether a journal read back is one this updater could have written.
bool isOwnPlan(const SwapPlan& plan) {
  if (plan.staging != kStagingFolder) return false;
  for (const SwapPlan::File& file : plan.files)
    if (!file.backup.empty() && !isBackupOf(file.path, file.backup)) return false;
  return true;
}

}  // namespace

std::string planSwap(const std::string& installation, const std::string& download, SwapPlan& plan,
                     const std::map<std::string, FileIdentity>* written) {
  plan.folders.clear();
  plan.files.clear();
  const std::string stagingPath = download + "/" + kStagingName;
  const fs::path staging = pathFromUtf8(stagingPath);
  // Renames do not cross file systems.
  if (!onSameFileSystem(stagingPath, installation))
    return "la cartella di preparazione " + installation + kStagingFolder +
           " non è sullo stesso disco dell'installazione";
  std::set<std::string> targets;
  std::error_code error;
  for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end;
       it.increment(error)) {
    const std::u8string relative = it->path().lexically_relative(staging).generic_u8string();
    const std::string path(relative.begin(), relative.end());
    const Kind staged = entryKindBelow(download, stagedName(path));
    const Kind installed = entryKindBelow(installation, path);
    if (staged == Kind::Folder) {
      if (installed == Kind::None)
        plan.folders.push_back(path);
      else if (installed != Kind::Folder)
        return path + ": nell'installazione non è una cartella";
    } else if (staged == Kind::File) {
      if (installed != Kind::File && installed != Kind::None)
        return path + ": nell'installazione non è un file";
      FileIdentity identity;
      if (written != nullptr) {
        const auto expected = written->find(path);
        if (expected == written->end() || !fileIdentityOf(utf8Of(it->path()), identity) ||
            !(identity == expected->second))
          return texts::kStagedChanged + path;
      }
      plan.files.push_back({path, {}});
      targets.insert(path);
    } else {
      return path + ": elemento inatteso nella cartella di preparazione";
    }
  }
  if (error) return "impossibile leggere la cartella di preparazione (" + error.message() + ")";
  if (written != nullptr && written->size() != plan.files.size()) return texts::kStagedChanged;
  for (SwapPlan::File& file : plan.files)
    if (entryKindBelow(installation, file.path) != Kind::None) {
      file.backup = backupFor(installation, file.path, targets);
      if (file.backup.empty()) return file.path + ": nessun nome libero per la copia di riserva";
      targets.insert(file.backup);
    }
  return {};
}

SwapResult swapRelease(const std::string& installation, const std::string& download,
                       const SwapPlan& plan) {
  const std::string journal = journalIn(download);
  const std::string shownJournal = installation + kSwapJournalFile;
  if (!writeFileDurably(journal, journalText(plan))) {
    removeSwapFiles(installation, download);
    return {SwapOutcome::RolledBack, "impossibile scrivere il giornale " + shownJournal};
  }
  swapStepDone();

  std::string failure;
  for (const std::string& folder : plan.folders) {
    if (!makeFolderBelow(installation, folder, download, stagedName(folder))) {
      failure =
          "impossibile creare la cartella " + installation + folder + " (" + lastFileError() + ")";
      break;
    }
    swapStepDone();
  }
  for (size_t i = 0; failure.empty() && i < plan.files.size(); ++i) {
    const SwapPlan::File& file = plan.files[i];
    if (!file.backup.empty()) {
      if (!renameBelow(installation, file.path, installation, file.backup, false)) {
        failure = renameFailure(installation + file.path, installation + file.backup);
        break;
      }
      swapStepDone();
    }
    // A file that appeared since the plan (Tervane wrote it before it was
    // ended) is never overwritten without its backup: the swap fails instead.
    if (!renameBelow(download, stagedName(file.path), installation, file.path, false)) {
      failure =
          renameFailure(installation + kStagingFolder + "/" + file.path, installation + file.path);
      break;
    }
    swapStepDone();
  }
  if (failure.empty() &&
      !(syncFileSystemOf(installation) && appendDurably(journal, kJournalCommitLine)))
    failure = "impossibile completare il giornale " + shownJournal;

  if (!failure.empty()) {
    std::string rollbackFailure;
    if (!rollBack(installation, download, plan, rollbackFailure))
      return {SwapOutcome::Broken, failure + "; " + rollbackFailure};
    removeSwapFiles(installation, download);
    return {SwapOutcome::RolledBack, failure};
  }
  swapStepDone();
  return {};
}

void removeSwapLeftovers(const std::string& installation, const std::string& download,
                         const SwapPlan& plan) {
  removeBackups(installation, plan);
  swapStepDone();
  removeSwapFiles(installation, download);
}

bool removeStagingFolder(const std::string& download) {
  const std::string staging = download + "/" + kStagingName;
  // Folders set aside by earlier runs go when they can.
  for (int n = 1; n <= kMostSetAside; ++n) {
    const std::string aside = staging + "." + kSetAsideName + std::to_string(n);
    if (exists(aside)) removeTree(aside);
  }
  if (removeTree(staging)) return true;
  // What cannot be removed is renamed aside, so that the next update finds
  // the staging name free.
  for (int n = 1; n <= kMostSetAside; ++n)
    if (renameToFree(staging, staging + "." + kSetAsideName + std::to_string(n))) return true;
  return false;
}

bool swapPending(const std::string& download) { return exists(journalIn(download)); }

Recovery finishInterruptedSwap(const std::string& installation) {
  Recovery recovery;
  // Only the updater's own download folder holds a journal it follows; any
  // other is reported and left alone (the update sets such a folder aside).
  const auto opened = DownloadFolder::openOwn(installation);
  if (!opened || !opened.value()) {
    if (!opened && exists(installation + kSwapJournalFile)) {
      recovery.outcome = RecoveryOutcome::Failed;
      recovery.detail = texts::kJournalNotTrusted + installation + kSwapJournalFile + " (" +
                        opened.reason() + ")";
    }
    return recovery;
  }
  const auto& download = opened.value();
  // Under the lock of the folder opened here, not of whatever bears its
  // name: a journal or a staging folder in a download folder whose lock
  // another updater holds is that updater's work in progress.
  const auto lock = UpdateLock::take(download->path());
  if (!lock || !lock.value()) return recovery;
  const std::string journal = journalIn(download->path());
  if (!exists(journal)) {
    // An update killed while it was staging leaves its staging folder.
    removeStagingFolder(download->path());
    return recovery;
  }
  const std::string shown = installation + kSwapJournalFile;
  if (!ownedByRunningUser(journal)) {
    // Not written by this user: set aside, never followed.
    for (int n = 1; n <= kMostSetAside; ++n)
      if (renameToFree(journal, journal + "." + kSetAsideName + std::to_string(n))) break;
    recovery.outcome = RecoveryOutcome::Failed;
    recovery.detail = texts::kJournalNotTrusted + shown + " (" + texts::kJournalSetAside + ")";
    return recovery;
  }
  SwapPlan plan;
  bool committed = false;
  const Result<std::string> text = readSmallFile(journal, kLargestJournal);
  if (!text || !parseJournal(text.value(), plan, committed) || !isOwnPlan(plan)) {
    recovery.outcome = RecoveryOutcome::Failed;
    recovery.detail = texts::kJournalUnreadable + shown + (text ? "" : " (" + text.reason() + ")");
    return recovery;
  }
  recovery.release = plan.release;
  if (committed) {
    removeSwapLeftovers(installation, download->path(), plan);
    recovery.outcome = RecoveryOutcome::Completed;
    return recovery;
  }
  if (!rollBack(installation, download->path(), plan, recovery.detail)) {
    recovery.outcome = RecoveryOutcome::Failed;
    return recovery;
  }
  removeSwapFiles(installation, download->path());
  recovery.outcome = RecoveryOutcome::RolledBack;
  return recovery;
}

}  // namespace tervane
