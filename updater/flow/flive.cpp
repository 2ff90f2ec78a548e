#include "updater/flow/flive.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "updater/common/masked_message.h"
#include "updater/common/printable_text.h"
#include "updater/common/release_order.h"
#include "updater/common/texts.h"
#include "updater/download/release_download.h"
#include "updater/flow/update_messages.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/folder_safety.h"
#include "updater/platform/paths.h"
#include "updater/record/installed_release.h"
#include "updater/stage/release_staging.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane {
namespace {

constexpr char kProgramFile[] = "tervane.exe";
constexpr int kPauseBeforeRestartMs = 3;
constexpr char kFirstRelease[] = "1.0.0.0";

// Marks a check as running for as long as it lives.
class RunningCheck {
 public:
  explicit RunningCheck(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningCheck() { flag_ = false; }
  RunningCheck(const RunningCheck&) = delete;
  RunningCheck& operator=(const RunningCheck&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Tflive::Tflive(Window& window, UpdateDatabase& database, OperatingSystem& system, Settings settings,
               SwapSteps* swapSteps)
    : window_(window),
      database_(database),
      system_(system),
      settings_(std::move(settings)),
      swapSteps_(swapSteps) {}

void Tflive::note(const std::string& line) {
  log_.record(formatDateTime(system_.localDateTime()), line);
}

void Tflive::noteFailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    note(texts::kLogFailed + maskedMessage(error.what(), settings_.database.password));
    throw;
  }
}

// The start is not checked; the log says it happened only when there was
// a program to start.
void Tflive::startTervane() {
  if (!unsafeFolders_.empty()) {
    note(texts::kLogNotStartedUnsafe + state_.fileprogramma);
    return;
  }
  system_.shellOpen(state_.fileprogramma);
  note((system_.fileExists(state_.fileprogramma) ? texts::kLogStarted : texts::kLogNotStarted) +
       state_.fileprogramma);
}

// After an update that did not go through, Tervane is started again when
// the update ended it, or when it was not running at all, as after any run;
// a copy that the update never touched keeps running alone, not beside a
// second one.
void Tflive::startTervaneUnlessLeftRunning() {
  if (!tervaneEnded_ && system_.processRunningNamed(programTargetName())) {
    note(texts::kLogLeftRunning + state_.fileprogramma);
    return;
  }
  startTervane();
}

// The name that running copies of Tervane are known by.
std::string Tflive::programTargetName() const {
  return upperCaseAscii(fileNameOf(state_.fileprogramma));
}

void Tflive::FormCreate() {
  note(texts::kLogStart + system_.ownFileVersion());
  finishInterruptedUpdates();
  window_.setPanelGeometry({8, 4, 393, 265});
  state_.cartellainst = folderOf(system_.ownExecutablePath());
  // A server that cannot be reached now is reported once the window is
  // complete: the check reconnects, and a later "Cerca aggiornamenti" must
  // find the installation and the codes it asks the server for.
  std::exception_ptr connectionFailure;
  try {
    if (database_.isOpen()) database_.close();
    database_.open();
  } catch (...) {
    connectionFailure = std::current_exception();
  }
  window_.setChecked(Element::RBHTTP, true);
  state_.fileprogramma = state_.cartellainst + kProgramFile;
  discoverInstallation();
  if (outcome_ == UpdateOutcome::AlreadyRunning) return;
  window_.pumpEvents();
  state_.codcliente = "zel";
  state_.codprocedura = "zel";
  state_.codprogramma = "tervane";
  // The release this updater installed last; before its first update the
  // installation counts as the first release.
  const Result<std::string> recorded = readInstalledRelease(state_.cartellainst);
  if (recorded)
    state_.relattuale = recorded.value();
  else
    note(texts::kLogRecordUnusable + recorded.reason());
  if (state_.relattuale.empty()) state_.relattuale = kFirstRelease;
  state_.percorsoweb = "/" + settings_.webHost + "/zel";
  if (connectionFailure) noteFailureOf([&] { std::rethrow_exception(connectionFailure); });
}

// A swap that an earlier run left in the middle (killed, power lost) is
// completed or rolled back before anything else, wherever the installation
// may be found; the recovery leaves alone an installation whose lock
// another updater holds.
void Tflive::finishInterruptedUpdates() {
  const std::string candidates[] = {folderOf(system_.ownExecutablePath()),
                                    withTrailingSeparator(settings_.fallbackFolder)};
  for (const std::string& installation : candidates) {
    if (!isPlainFolder(installation + kDownloadFolder)) continue;
    const std::string message = recoveryMessage(finishInterruptedSwap(installation));
    if (message.empty()) continue;
    note(message);
    window_.showMessage(message);
  }
}

// Tervane beside the updater, else in the fallback folder (whether its
// executable is there is not looked at), else the not-installed notice.
void Tflive::discoverInstallation() {
  if (system_.fileExists(state_.fileprogramma)) {
    foundInstallation();
    return;
  }
  const std::string fallback = withTrailingSeparator(settings_.fallbackFolder);
  if (system_.folderExists(fallback)) {
    system_.setWorkingDirectory(fallback);
    state_.cartellainst = fallback;
    state_.fileprogramma = fallback + kProgramFile;
    foundInstallation();
    return;
  }
  note(texts::kLogNoInstallation);
  window_.setVisible(Element::pn, true);
}

// The installation's download folder is made (or made the updater's own)
// and opened for the run. One updater at a time works on an installation:
// the lock in that folder is held from here to the end of the run. The log
// is kept in the folder, never by a run that another updater's lock turned
// away.
void Tflive::foundInstallation() {
  installationFound_ = true;
  bool setAside = false;
  auto prepared = DownloadFolder::prepare(state_.cartellainst, setAside);
  if (prepared) {
    download_ = std::move(prepared).value();
    auto locked = UpdateLock::take(download_->path());
    if (locked && !locked.value()) return endAlreadyRunning();
    if (locked) lock_ = std::move(locked).value();
    if (!locked) lockFailure_ = locked.reason();
    log_.keepIn(download_->path() + "/" + kRunLogFile);
  } else {
    downloadProblem_ = prepared.reason();
    lockFailure_ = downloadProblem_;
  }
  note(texts::kLogInstallation + state_.cartellainst);
  if (setAside) note(texts::kLogDownloadSetAside);
  if (!lock_) note(texts::kLogFailed + lockFailure_);
  checkFolderSafety();
}

// Another updater works on the installation: this run says so and ends
// before its check, leaving the installation and Tervane to that updater.
void Tflive::endAlreadyRunning() {
  outcome_ = UpdateOutcome::AlreadyRunning;
  failureReason_ = texts::kAlreadyRunning;
  note(texts::kLogOutcome + failureReason_);
  window_.showMessage(failureReason_);
  window_.close();
}

// Run as administrator, the updater takes nothing from folders that other
// users may change: not their release, not their tervane.exe to start.
// The settings file must be safe even when the risk of the folders is
// accepted, since it is where that risk is accepted.
void Tflive::checkFolderSafety() {
  if (!runsWithMoreRights()) return;
  Status safety = folderWritableByOthers(state_.cartellainst + kDownloadFolder);
  if (safety) safety = folderWritableByOthers(state_.cartellainst);
  // The program started after the run, as the administrator, is no one
  // else's to change either.
  if (safety) safety = fileWritableByOthers(state_.fileprogramma);
  std::string problem = safety ? std::string() : safety.reason();
  if (!problem.empty() && settings_.allowWritableByOthers) {
    note(texts::kLogUnsafeAccepted + problem);
    problem.clear();
  }
  if (!problem.empty()) problem += "\n" + std::string(texts::kUnsafeFoldersFix);
  const Status settingsSafety =
      settings_.sourceFile.empty() ? Status() : fileWritableByOthers(settings_.sourceFile);
  if (!settingsSafety)
    problem = settingsSafety.reason() + "\n" + std::string(texts::kUnsafeSettingsFix);
  if (problem.empty()) return;
  unsafeFolders_ = texts::kUnsafeFolders + problem;
  note(unsafeFolders_);
}

void Tflive::FormActivate() {
  window_.setText(Element::p2, texts::kStatusPrefix + system_.ownFileVersion());
  window_.setText(Element::lbrel, state_.relattuale);
  window_.pumpEvents();
  window_.startTimer(Timer::Timer2);
}

void Tflive::FormShow() { window_.pumpEvents(); }
void Tflive::FormClick() { window_.pumpEvents(); }
void Tflive::Timer1Timer() { window_.pumpEvents(); }

void Tflive::Timer2Timer() {
  window_.stopTimer(Timer::Timer2);
  noteFailureOf([this] { writeLogRecord(); });
  cercaClick();
}

void Tflive::writeLogRecord() {
  database_.insertLog({formatDateTime(system_.localDateTime()), texts::kLogCliente,
                       system_.localUserName(), system_.computerName()});
}

void Tflive::cercaClick() {
  // The check pumps events; a click waiting there must not start a second
  // check on top of this one.
  if (checkRunning_) return;
  RunningCheck running(checkRunning_);
  noteFailureOf([this] { check(); });
}

void Tflive::check() {
  auto qcerca =
      database_.openReleaseQuery({state_.codcliente, state_.codprocedura, state_.codprogramma});
  if (qcerca->empty()) {
    outcome_ = UpdateOutcome::NoReleaseRow;
    note(texts::kLogOutcome + std::string(texts::kNoReleaseRow));
    window_.showMessage(texts::kNoReleaseRow);
    qcerca.reset();
    window_.close();
    return;
  }
  window_.pumpEvents();
  // The row goes into edit mode here; nothing is sent until the stamp.
  window_.pumpEvents();
  qcerca->stamp({system_.localDateTime(), system_.localUserName(), system_.computerName()});
  window_.pumpEvents();
  const std::string versione = qcerca->versione();
  qcerca.reset();
  if (!isPrintableAscii(versione)) return endUnusableRelease(versione);
  window_.setText(Element::lbnewrel, versione);
  note(texts::kLogReleaseRow + window_.text(Element::lbnewrel) + texts::kLogInstalledRelease +
       window_.text(Element::lbrel));
  window_.pumpEvents();

  if (isNewerRelease(window_.text(Element::lbnewrel), window_.text(Element::lbrel)))
    offerUpdate();
  else
    endUpToDate();
}

// What the database offers is never shown, compared, downloaded or recorded
// unless it is printable text: a release name that holds anything else is
// not one this updater can install.
void Tflive::endUnusableRelease(const std::string& versione) {
  outcome_ = UpdateOutcome::UnusableRelease;
  failureReason_ = texts::kUnusableRelease + ("'" + escapedControls(versione) + "'");
  note(texts::kLogOutcome + failureReason_);
  window_.showMessage(failureReason_);
  startTervaneUnlessLeftRunning();
  window_.close();
}

void Tflive::offerUpdate() {
  outcome_ = UpdateOutcome::Offered;
  window_.setVisible(Element::cerca, false);
  window_.setEnabled(Element::scarica, true);
  window_.setVisible(Element::scarica, true);
}

void Tflive::endUpToDate() {
  outcome_ = UpdateOutcome::UpToDate;
  note(texts::kLogOutcome + std::string(texts::kUpToDate));
  window_.showMessage(texts::kUpToDate);
  startTervane();
  window_.close();
}

// The update: download the release into the installation's "download"
// folder and stage it there, each item checked, while Tervane still runs;
// only then end Tervane, swap the staged files in, and start Tervane again.
// A release goes in whole or not at all, and only a complete swap is
// reported as done.
void Tflive::scaricaClick() {
  noteFailureOf([this] { update(); });
}

void Tflive::update() {
  window_.setEnabled(Element::scarica, false);
  if (!installationFound_)
    return endUnchanged(UpdateOutcome::NoInstallation, texts::kNoInstallation);
  if (!unsafeFolders_.empty()) return endUnchanged(UpdateOutcome::NotInstalled, unsafeFolders_);
  // Everything of the update happens in the download folder opened for the
  // run, which only the user running the updater may use.
  if (!download_)
    return endUnchanged(UpdateOutcome::NotInstalled,
                        refusedReleaseMessage(texts::kDownloadNotAFolder + state_.cartellainst +
                                              kDownloadFolder + " (" + downloadProblem_ + ")"));
  if (!lock_)
    return endUnchanged(UpdateOutcome::NotInstalled,
                        refusedReleaseMessage(texts::kNoUpdateLock + lockFailure_));
  const std::string downloadFolder = download_->path();
  if (swapPending(downloadFolder))
    return endUnchanged(UpdateOutcome::NotInstalled, refusedReleaseMessage(texts::kSwapPending));

  showDownloading();
  const std::string release = window_.text(Element::lbnewrel);
  const std::string url = archiveUrl(settings_.webScheme, state_.percorsoweb);
  note(texts::kLogDownload + url);
  const FetchResult fetched =
      fetchRelease(window_, settings_, url, downloadFolder,
                   {release, window_.text(Element::lbrel), state_.codcliente, state_.codprogramma});
  if (fetched.outcome == FetchOutcome::Fetched) {
    note(texts::kLogDownloaded + std::to_string(fetched.size) + texts::kLogBytes + fetched.sha256);
    note(fetched.signatureVerified ? texts::kLogSignatureVerified : texts::kLogSignatureNotChecked);
  }
  // A refused release is not kept to be looked at again.
  if (fetched.outcome == FetchOutcome::Refused) removeFetchedFiles(downloadFolder);
  if (fetched.outcome != FetchOutcome::Fetched)
    return endUnchanged(fetched.outcome == FetchOutcome::Refused ? UpdateOutcome::Refused
                                                                 : UpdateOutcome::DownloadFailed,
                        fetchFailureMessage(fetched));

  showInstalling();
  const Result<StagedFiles> staged =
      stageRelease(fetched.archive->path(), state_.cartellainst, downloadFolder, release,
                   window_.archivePrompts());
  if (!staged) return endUnchanged(UpdateOutcome::NotInstalled, notStagedMessage(staged.reason()));
  note(texts::kLogStaged);

  const Result<SwapPlan> planned =
      planSwap(state_.cartellainst, downloadFolder, release, &staged.value());
  if (!planned) {
    removeStagingFolder(downloadFolder);
    return endUnchanged(UpdateOutcome::NotInstalled, refusedReleaseMessage(planned.reason()));
  }
  const SwapPlan& plan = planned.value();

  Termina_Applicazione(programTargetName());
  note(texts::kLogTervaneEnded);
  const Status swapped = swapRelease(state_.cartellainst, downloadFolder, plan, swapSteps_);
  if (!swapped) return endSwapFailed(swapped.problem());
  note(texts::kLogSwapped + std::to_string(plan.files.size()));
  endUpdated(release);
  removeSwapLeftovers(state_.cartellainst, downloadFolder, plan, swapSteps_);
}

void Tflive::Termina_Applicazione(const std::string& targetName) {
  tervaneEnded_ = true;
  othersLeft_ = system_.endProcessesNamed(targetName);
}

void Tflive::showDownloading() {
  window_.setVisible(Element::downlhttp, true);
  window_.pumpEvents();
  window_.pumpEvents();
  window_.setWindowEnabled(false);
}

void Tflive::showInstalling() {
  window_.setVisible(Element::installa, true);
  window_.pumpEvents();
}

// Nothing was changed: the user reads why, Tervane is started unless it
// still runs untouched, and the run ends.
void Tflive::endUnchanged(UpdateOutcome outcome, const std::string& reason) {
  outcome_ = outcome;
  failureReason_ = reason;
  window_.setVisible(Element::downlhttp, false);
  window_.setVisible(Element::installa, false);
  window_.setText(Element::effettuato, texts::kNonInstallato);
  window_.setVisible(Element::effettuato, true);
  note(texts::kLogOutcome + failureReason_);
  window_.showMessage(failureReason_);
  startTervaneUnlessLeftRunning();
  window_.close();
}

// Tervane was ended for the swap: it is started again whatever the swap
// left. After a failed rollback the window stays open, enabled, so that
// the user reads what happened and closes it.
void Tflive::endSwapFailed(const Problem& swapped) {
  if (swapped.kind == ProblemKind::RolledBack)
    return endUnchanged(UpdateOutcome::RolledBack, failedSwapMessage(swapped));
  outcome_ = UpdateOutcome::Incomplete;
  failureReason_ = failedSwapMessage(swapped);
  window_.setVisible(Element::downlhttp, false);
  window_.setVisible(Element::installa, false);
  window_.setText(Element::effettuato, texts::kIncompleto);
  window_.setVisible(Element::effettuato, true);
  note(texts::kLogOutcome + failureReason_);
  window_.showMessage(failureReason_);
  startTervane();
  window_.setWindowEnabled(true);
}

void Tflive::endUpdated(const std::string& release) {
  outcome_ = UpdateOutcome::Updated;
  state_.relattuale = release;
  window_.setVisible(Element::downlhttp, false);
  window_.setVisible(Element::installa, false);
  window_.setText(Element::effettuato, texts::kEffettuato);
  window_.setVisible(Element::effettuato, true);
  system_.sleepMilliseconds(kPauseBeforeRestartMs);
  startTervane();
  note(texts::kLogOutcome + std::string(texts::kLogUpdated) + release);
  if (!othersLeft_.empty()) {
    std::string note = texts::kOthersLeft;
    for (const std::string& process : othersLeft_) note += "\n" + process;
    window_.showMessage(note);
  }
  window_.close();
}

void Tflive::AdvGlowButton1Click() {
  window_.setVisible(Element::pn, false);
  window_.endProgram();
}

}  // namespace tervane
