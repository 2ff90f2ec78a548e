#include "updater/core/release_swap.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include "updater/core/durable_files.h"
#include "updater/core/file_system.h"
#include "updater/core/paths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

constexpr char kBackupSuffix[] = ".tervane-old";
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

Kind kindAt(const std::string& path) { return entryKindAt(path); }

bool exists(const std::string& path) { return kindAt(path) != Kind::None; }

// True when something on the way from `installation` to `path` (relative)
// is there but is no folder (a link): nothing is renamed or removed
// through it. A folder not made yet is no way through anywhere.
bool crossesLink(const std::string& installation, const std::string& path) {
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const Kind kind = kindAt(installation + path.substr(0, slash));
    if (kind != Kind::Folder && kind != Kind::None) return true;
  }
  return false;
}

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
    const Kind there = kindAt(installation + backup);
    if (there == Kind::Other) return {};
    if (there == Kind::None && taken.count(backup) == 0) return backup;
    backup = base + "-" + std::to_string(n);
  }
  return {};
}

// Puts back what a swap changed: each backup returns to its place, each
// new file that had none goes, each folder made goes when empty. Steps not
// yet taken are recognised by the files that are still where they were.
bool rollBack(const std::string& installation, const SwapPlan& plan, std::string& detail) {
  bool whole = true;
  for (auto file = plan.files.rbegin(); file != plan.files.rend(); ++file) {
    if (crossesLink(installation, file->path) ||
        (!file->backup.empty() && crossesLink(installation, file->backup))) {
      whole = false;
      detail = file->path + ": una cartella sul percorso è un collegamento";
      continue;
    }
    const std::string target = installation + file->path;
    if (!file->backup.empty()) {
      const std::string backup = installation + file->backup;
      if (exists(backup) && !renameReplacing(backup, target)) {
        whole = false;
        detail = renameFailure(backup, target);
      }
    } else if (!exists(installation + plan.staging + "/" + file->path) && exists(target)) {
      if (!removeFile(target)) {
        whole = false;
        detail = "impossibile rimuovere " + target + " (" + lastFileError() + ")";
      }
    }
  }
  for (auto folder = plan.folders.rbegin(); folder != plan.folders.rend(); ++folder)
    if (!crossesLink(installation, *folder)) removeEmptyFolder(installation + *folder);
  return whole;
}

// Removes the staging folder and the journal, the journal last.
void removeSwapFiles(const std::string& installation, const SwapPlan& plan) {
  if (!crossesLink(installation, plan.staging)) removeTree(installation + plan.staging);
  syncFileSystemOf(installation);
  removeFile(installation + kSwapJournalFile);
}

void removeBackups(const std::string& installation, const SwapPlan& plan) {
  for (const SwapPlan::File& file : plan.files)
    if (!file.backup.empty() && !crossesLink(installation, file.backup))
      removeFile(installation + file.backup);
}

// Whether a journal read back is one this updater could have written.
bool isOwnPlan(const SwapPlan& plan) {
  if (plan.staging != kStagingFolder) return false;
  for (const SwapPlan::File& file : plan.files)
    if (!file.backup.empty() && !isBackupOf(file.path, file.backup)) return false;
  return true;
}

}  // namespace

std::string planSwap(const std::string& installation, SwapPlan& plan) {
  plan.folders.clear();
  plan.files.clear();
  const fs::path staging = pathFromUtf8(installation + plan.staging);
  // Renames do not cross file systems.
  if (!onSameFileSystem(installation + plan.staging, installation))
    return "la cartella di preparazione " + utf8Of(staging) +
           " non è sullo stesso disco dell'installazione";
  std::set<std::string> targets;
  std::error_code error;
  for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end;
       it.increment(error)) {
    const std::u8string relative = it->path().lexically_relative(staging).generic_u8string();
    const std::string path(relative.begin(), relative.end());
    const Kind staged = kindAt(utf8Of(it->path()));
    const Kind installed = kindAt(installation + path);
    if (staged == Kind::Folder) {
      if (installed == Kind::None)
        plan.folders.push_back(path);
      else if (installed != Kind::Folder)
        return path + ": nell'installazione non è una cartella";
    } else if (staged == Kind::File) {
      if (installed == Kind::Folder || installed == Kind::Other)
        return path + ": nell'installazione non è un file";
      plan.files.push_back({path, {}});
      targets.insert(path);
    } else {
      return path + ": elemento inatteso nella cartella di preparazione";
    }
  }
  if (error) return "impossibile leggere la cartella di preparazione (" + error.message() + ")";
  for (SwapPlan::File& file : plan.files)
    if (exists(installation + file.path)) {
      file.backup = backupFor(installation, file.path, targets);
      if (file.backup.empty()) return file.path + ": nessun nome libero per la copia di riserva";
      targets.insert(file.backup);
    }
  return {};
}

SwapResult swapRelease(const std::string& installation, const SwapPlan& plan) {
  const std::string journal = installation + kSwapJournalFile;
  if (!writeFileDurably(journal, journalText(plan))) {
    removeSwapFiles(installation, plan);
    return {SwapOutcome::RolledBack, "impossibile scrivere il giornale " + journal};
  }
  swapStepDone();

  std::string failure;
  for (const std::string& folder : plan.folders) {
    const std::string target = installation + folder;
    if (!makeFolderLike(target, installation + plan.staging + "/" + folder)) {
      failure = "impossibile creare la cartella " + target + " (" + lastFileError() + ")";
      break;
    }
    swapStepDone();
  }
  for (size_t i = 0; failure.empty() && i < plan.files.size(); ++i) {
    const SwapPlan::File& file = plan.files[i];
    const std::string target = installation + file.path;
    if (!file.backup.empty()) {
      const std::string backup = installation + file.backup;
      if (!renameToFree(target, backup)) {
        failure = renameFailure(target, backup);
        break;
      }
      swapStepDone();
    }
    // A file that appeared since the plan (Tervane wrote it before it was
    // ended) is never overwritten without its backup: the swap fails instead.
    const std::string staged = installation + plan.staging + "/" + file.path;
    if (!renameToFree(staged, target)) {
      failure = renameFailure(staged, target);
      break;
    }
    swapStepDone();
  }
  if (failure.empty() &&
      !(syncFileSystemOf(installation) && appendDurably(journal, kJournalCommitLine)))
    failure = "impossibile completare il giornale " + journal;

  if (!failure.empty()) {
    std::string rollbackFailure;
    if (!rollBack(installation, plan, rollbackFailure))
      return {SwapOutcome::Broken, failure + "; " + rollbackFailure};
    removeSwapFiles(installation, plan);
    return {SwapOutcome::RolledBack, failure};
  }
  swapStepDone();
  return {};
}

void removeSwapLeftovers(const std::string& installation, const SwapPlan& plan) {
  removeBackups(installation, plan);
  swapStepDone();
  removeSwapFiles(installation, plan);
}

bool removeStagingFolder(const std::string& installation) {
  if (kindAt(installation + kDownloadFolder) != Kind::Folder) return false;
  return removeTree(installation + kStagingFolder);
}

bool swapPending(const std::string& installation) {
  return exists(installation + kSwapJournalFile);
}

Recovery finishInterruptedSwap(const std::string& installation) {
  Recovery recovery;
  // Only the updater's own download folder holds its journal and staging.
  if (kindAt(installation + kDownloadFolder) != Kind::Folder) return recovery;
  const std::string journal = installation + kSwapJournalFile;
  const Kind found = kindAt(journal);
  if (found == Kind::None) {
    // An update killed while it was staging leaves its staging folder.
    removeStagingFolder(installation);
    return recovery;
  }
  SwapPlan plan;
  bool committed = false;
  std::string text;
  if (!readSmallFile(journal, kLargestJournal, text) || !parseJournal(text, plan, committed) ||
      !isOwnPlan(plan)) {
    recovery.outcome = RecoveryOutcome::Failed;
    recovery.detail = "giornale illeggibile: " + journal;
    return recovery;
  }
  recovery.release = plan.release;
  if (committed) {
    removeSwapLeftovers(installation, plan);
    recovery.outcome = RecoveryOutcome::Completed;
    return recovery;
  }
  if (!rollBack(installation, plan, recovery.detail)) {
    recovery.outcome = RecoveryOutcome::Failed;
    return recovery;
  }
  removeSwapFiles(installation, plan);
  recovery.outcome = RecoveryOutcome::RolledBack;
  return recovery;
}

}  // namespace tervane
