// The swap of the staged release in by renames, and its rollback.
#include "updater/swap/release_swap.h"

#include <utility>

#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/swap/swap_journal.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane {
namespace {

using Kind = EntryKind;

Problem renameFailure(const std::string& from, const std::string& to) {
  return failed(texts::kCannotRename + from + texts::kRenamedTo + to + " (" + lastFileError() +
                ")");
}

// Counts the steps of a swap for its observer, if any.
class StepCounter {
 public:
  explicit StepCounter(SwapSteps* steps) : steps_(steps) {}
  void done() {
    ++done_;
    if (steps_ != nullptr) steps_->afterStep(done_);
  }

 private:
  SwapSteps* steps_;
  int done_ = 0;
};

// Makes the plan's folders, then renames each installed file to its backup
// and each staged file in; stops at the first step that fails.
Status moveReleaseIn(const std::string& installation, const std::string& download,
                     const SwapPlan& plan, StepCounter& steps) {
  for (const std::string& folder : plan.folders) {
    if (!makeFolderBelow(installation, folder, download, stagedName(folder)))
      return failed(texts::kCannotMakeFolder + installation + folder + " (" + lastFileError() +
                    ")");
    steps.done();
  }
  for (const SwapPlan::File& file : plan.files) {
    if (!file.backup.empty()) {
      if (!renameBelow(installation, file.path, installation, file.backup, false))
        return renameFailure(installation + file.path, installation + file.backup);
      steps.done();
    }
    // A file that appeared since the plan (Tervane wrote it before it was
    // ended) is never overwritten without its backup: the swap fails instead.
    if (!renameBelow(download, stagedName(file.path), installation, file.path, false))
      return renameFailure(installation + kStagingFolder + "/" + file.path,
                           installation + file.path);
    steps.done();
  }
  return {};
}

}  // namespace

int swapStepCount(const SwapPlan& plan) {
  int steps = 2 + static_cast<int>(plan.folders.size() + plan.files.size());
  for (const SwapPlan::File& file : plan.files) steps += file.backup.empty() ? 0 : 1;
  return steps;
}

Status rollBackSwap(const std::string& installation, const std::string& download,
                    const SwapPlan& plan, SwapRollback* rollback) {
  SwapRollback done;
  Status whole;
  const auto count = [&](const std::string& path, bool moved, const std::string& from,
                         const std::string& to) {
    if (moved) {
      done.putBack.push_back(path);
      return;
    }
    whole = renameFailure(from, to);  // while its error is the last one
    done.notPutBack.push_back(path);
  };
  // Steps not yet taken are recognised by the files that are still where
  // they were. Every step goes through folders reached without following a
  // link.
  for (auto file = plan.files.rbegin(); file != plan.files.rend(); ++file) {
    const std::string target = installation + file->path;
    if (!file->backup.empty()) {
      if (entryKindBelow(installation, file->backup) != Kind::None)
        count(file->path, renameBelow(installation, file->backup, installation, file->path, true),
              installation + file->backup, target);
    } else if (entryKindBelow(download, stagedName(file->path)) == Kind::None &&
               entryKindBelow(installation, file->path) != Kind::None) {
      count(file->path,
            renameBelow(installation, file->path, download, stagedName(file->path), false), target,
            installation + kStagingFolder + "/" + file->path);
    }
  }
  for (auto folder = plan.folders.rbegin(); folder != plan.folders.rend(); ++folder)
    removeEmptyFolderBelow(installation, *folder);
  if (rollback != nullptr) *rollback = std::move(done);
  return whole;
}

Status swapRelease(const std::string& installation, const std::string& download,
                   const SwapPlan& plan, SwapSteps* observer, SwapRollback* rollback) {
  const std::string journal = journalIn(download);
  const std::string shownJournal = installation + kSwapJournalFile;
  if (!writeFileDurably(journal, journalText(plan))) {
    removeStagingAndJournal(installation, download);
    return Problem{ProblemKind::RolledBack, texts::kCannotWriteJournal + shownJournal};
  }
  StepCounter steps(observer);
  steps.done();

  Status moved = moveReleaseIn(installation, download, plan, steps);
  if (moved && !(syncFileSystemOf(installation) && appendDurably(journal, kJournalCommitLine)))
    moved = failed(texts::kCannotCompleteJournal + shownJournal);
  if (!moved) {
    const Status rolledBack = rollBackSwap(installation, download, plan, rollback);
    if (!rolledBack)
      return Problem{ProblemKind::Broken, moved.reason() + "; " + rolledBack.reason()};
    removeStagingAndJournal(installation, download);
    return Problem{ProblemKind::RolledBack, moved.reason()};
  }
  steps.done();
  return {};
}

}  // namespace tervane
