// The update of the offered release step by step: fetch, stage, plan, end Tervane, swap, restart.
#include "updater/flow/update_run.h"

#include <utility>

#include "updater/common/texts.h"
#include "updater/flow/update_messages.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_layout.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane {
namespace {

constexpr int kPauseBeforeRestartMs = 3;

}  // namespace

void UpdateRun::run() {
  run_.window.setEnabled(Element::scarica, false);
  if (!preconditionsHold()) return;
  showDownloading();
  release_ = run_.window.text(Element::lbnewrel);
  const std::optional<FetchedRelease> fetched = fetch();
  if (!fetched) return;
  showInstalling();
  const std::optional<StagedFiles> staged = stage(*fetched);
  if (!staged) return;
  const std::optional<SwapPlan> planned = plan(*staged);
  if (!planned) return;
  endTervane();
  if (!swap(*planned)) return;
  finish();
  removeLeftovers(*planned);
}

// An installation, safe folders, its download folder and lock, and no swap
// of an earlier run waiting. Everything of the update happens in the
// download folder opened for the run, which only the user running the
// updater may use.
bool UpdateRun::preconditionsHold() {
  const Installation& at = installation_;
  if (!at.found) {
    endUnchanged(UpdateOutcome::NoInstallation, texts::kNoInstallation);
    return false;
  }
  if (!at.unsafeFolders.empty()) {
    endUnchanged(UpdateOutcome::NotInstalled, at.unsafeFolders);
    return false;
  }
  std::string refusal;
  if (!at.download)
    refusal = texts::kDownloadNotAFolder + run_.state.cartellainst + kDownloadFolder + " (" +
              at.downloadProblem + ")";
  else if (!at.lock)
    refusal = texts::kNoUpdateLock + at.lockFailure;
  else if (swapPending(at.download->path()))
    refusal = texts::kSwapPending;
  if (!refusal.empty()) {
    endUnchanged(UpdateOutcome::NotInstalled, refusedReleaseMessage(refusal));
    return false;
  }
  downloadFolder_ = at.download->path();
  return true;
}

// The archive (and, for signed releases, its manifest) into the download
// folder; a refused release is not kept to be looked at again.
std::optional<FetchedRelease> UpdateRun::fetch() {
  const std::string url = archiveUrl(run_.settings.webScheme, run_.state.percorsoweb);
  run_.note(texts::kLogDownload + url);
  const OfferedRelease offered{release_, run_.window.text(Element::lbrel), run_.state.codcliente,
                               run_.state.codprogramma};
  Window& window = run_.window;
  const ProgressViews progress = [&window](const WebCopyItem& item) {
    return window.downloadProgress(item);
  };
  const FetchAnnouncement announce = [this, &window](const std::string& line) {
    run_.note(line);
    window.showDownloadSummary(line);
    window.pumpEvents();
  };
  Result<FetchedRelease> fetched =
      fetchRelease(run_.transfer, progress, run_.settings, url, downloadFolder_, offered,
                   run_.state.cartellainst, announce);
  if (!fetched) {
    const bool refused = fetched.kind() == ProblemKind::Refused;
    if (refused) removeFetchedFiles(downloadFolder_);
    endUnchanged(refused ? UpdateOutcome::Refused : UpdateOutcome::DownloadFailed,
                 fetchFailureMessage(fetched.problem()));
    return std::nullopt;
  }
  if (!fetched->wholeDownloadReason.empty())
    run_.note(texts::kLogWholeDownload + fetched->wholeDownloadReason);
  if (fetched->changedItems) {
    for (const auto& [name, sha256] : *fetched->changedItems)
      if (!sha256.empty()) run_.note(texts::kLogChangedItem + name);  // folders go unsaid
    run_.note(texts::kLogPartsFetched + std::to_string(fetched->fetchedBytes) +
              texts::kLogBytesSaved + std::to_string(fetched->size - fetched->fetchedBytes));
  } else {
    run_.note(texts::kLogDownloaded + std::to_string(fetched->size) + texts::kLogBytes +
              fetched->sha256);
  }
  run_.note(fetched->signatureVerified ? texts::kLogSignatureVerified
                                       : texts::kLogSignatureNotChecked);
  if (!fetched->verifiedRecordProblem.empty())
    run_.note(texts::kLogVerifiedRecordUnusable + fetched->verifiedRecordProblem);
  return std::move(fetched).value();
}

// Every item decoded and checked into the staging folder; what the user
// answered to the reader's questions goes in the log.
std::optional<StagedFiles> UpdateRun::stage(const FetchedRelease& fetched) {
  const AnswerNote noteAnswer = [this](const std::string& line) { run_.note(line); };
  Result<StagedFiles> staged =
      stageRelease(fetched.archive->path(), run_.state.cartellainst, downloadFolder_, release_,
                   run_.window.archivePrompts(),
                   fetched.changedItems ? &*fetched.changedItems : nullptr, noteAnswer);
  if (!staged) {
    endUnchanged(UpdateOutcome::NotInstalled, notStagedMessage(staged.reason()));
    return std::nullopt;
  }
  run_.note(texts::kLogStaged);
  return std::move(staged).value();
}

// Which folders to make and which files to replace; a release that does
// not fit the installation leaves no staged files behind.
std::optional<SwapPlan> UpdateRun::plan(const StagedFiles& staged) {
  Result<SwapPlan> planned = planSwap(run_.state.cartellainst, downloadFolder_, release_, &staged);
  if (!planned) {
    removeStagingFolder(downloadFolder_);
    endUnchanged(UpdateOutcome::NotInstalled, refusedReleaseMessage(planned.reason()));
    return std::nullopt;
  }
  return std::move(planned).value();
}

void UpdateRun::endTervane() {
  othersLeft_ = restart_.Termina_Applicazione();
  run_.note(texts::kLogTervaneEnded);
}

bool UpdateRun::swap(const SwapPlan& plan) {
  SwapRollback rollback;
  const Status swapped =
      swapRelease(run_.state.cartellainst, downloadFolder_, plan, run_.swapSteps, &rollback);
  if (!swapped) {
    for (const std::string& line : rollbackLines(rollback)) run_.note(line);
    endSwapFailed(swapped.problem());
    return false;
  }
  run_.note(texts::kLogSwapped + std::to_string(plan.files.size()));
  return true;
}

// The release is in: the user sees so, Tervane is started again, and the
// copies of other users left running are named.
void UpdateRun::finish() {
  Window& window = run_.window;
  run_.outcome = UpdateOutcome::Updated;
  run_.state.relattuale = release_;
  window.setVisible(Element::downlhttp, false);
  window.setVisible(Element::installa, false);
  window.setText(Element::effettuato, texts::kEffettuato);
  window.setVisible(Element::effettuato, true);
  run_.system.sleepMilliseconds(kPauseBeforeRestartMs);
  restart_.start();
  run_.note(texts::kLogOutcome + std::string(texts::kLogUpdated) + release_);
  if (!othersLeft_.empty()) {
    std::string note = texts::kOthersLeft;
    for (const std::string& process : othersLeft_) note += "\n" + process;
    run_.note(note);
    window.showMessage(note);
  }
  window.close();
}

void UpdateRun::removeLeftovers(const SwapPlan& plan) {
  removeSwapLeftovers(run_.state.cartellainst, downloadFolder_, plan, run_.swapSteps);
}

void UpdateRun::showDownloading() {
  run_.window.setVisible(Element::downlhttp, true);
  run_.window.pumpEvents();
  run_.window.pumpEvents();
  run_.window.setWindowEnabled(false);
}

void UpdateRun::showInstalling() {
  run_.window.setVisible(Element::installa, true);
  run_.window.pumpEvents();
}

// Nothing was changed: the user reads why, Tervane is started unless it
// still runs untouched, and the run ends.
void UpdateRun::endUnchanged(UpdateOutcome outcome, const std::string& reason) {
  Window& window = run_.window;
  run_.outcome = outcome;
  run_.failureReason = reason;
  window.setVisible(Element::downlhttp, false);
  window.setVisible(Element::installa, false);
  window.setText(Element::effettuato, texts::kNonInstallato);
  window.setVisible(Element::effettuato, true);
  run_.tell(reason);
  restart_.startUnlessLeftRunning();
  window.close();
}

// Tervane was ended for the swap: it is started again whatever the swap
// left. After a failed rollback the window stays open, enabled, so that
// the user reads what happened and closes it.
void UpdateRun::endSwapFailed(const Problem& swapped) {
  if (swapped.kind == ProblemKind::RolledBack)
    return endUnchanged(UpdateOutcome::RolledBack, failedSwapMessage(swapped));
  Window& window = run_.window;
  run_.outcome = UpdateOutcome::Incomplete;
  run_.failureReason = failedSwapMessage(swapped);
  window.setVisible(Element::downlhttp, false);
  window.setVisible(Element::installa, false);
  window.setText(Element::effettuato, texts::kIncompleto);
  window.setVisible(Element::effettuato, true);
  run_.tell(run_.failureReason);
  restart_.start();
  window.setWindowEnabled(true);
}

}  // namespace tervane
