// The main window's handlers, which start the steps of the run: start-up, check and update.
#include "updater/flow/flive.h"

#include <utility>

#include "updater/common/texts.h"
#include "updater/flow/database_error.h"
#include "updater/flow/update_check.h"
#include "updater/flow/update_run.h"
#include "updater/flow/updater_start.h"

namespace tervane {
namespace {

const char* endOfRun(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Checking:
    case UpdateOutcome::Offered:
      return texts::kLogEndedWithoutUpdate;
    case UpdateOutcome::NoReleaseRow:
      return texts::kLogEndedNoReleaseRow;
    case UpdateOutcome::UpToDate:
      return texts::kLogEndedUpToDate;
    case UpdateOutcome::Updated:
      return texts::kEffettuato;
    case UpdateOutcome::Incomplete:
      return texts::kIncompleto;
    case UpdateOutcome::NoInstallation:
      return texts::kLogNoInstallation;
    case UpdateOutcome::AlreadyRunning:
      return texts::kLogEndedAlreadyRunning;
    case UpdateOutcome::DownloadFailed:
    case UpdateOutcome::Refused:
    case UpdateOutcome::NotInstalled:
    case UpdateOutcome::RolledBack:
    case UpdateOutcome::UnusableRelease:
      break;
  }
  return texts::kNonInstallato;
}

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

Tflive::Tflive(Window& window, UpdateDatabase& database, Transfer& transfer,
               OperatingSystem& system, Settings settings, SwapSteps* swapSteps)
    : run_(window, database, transfer, system, std::move(settings), swapSteps),
      restart_(run_, installation_) {}

// Every way a run ends closes its log: an update that ended told its outcome
// already; otherwise the window was closed before any.
Tflive::~Tflive() { run_.note(texts::kLogEnd + std::string(endOfRun(run_.outcome))); }

void Tflive::FormCreate() { UpdaterStart(run_, installation_).run(); }

void Tflive::FormActivate() {
  databaseFailed_ = run_.connectionFailedAtStart;
  showStatus();
  run_.window.setText(Element::lbrel, run_.state.relattuale);
  run_.window.pumpEvents();
  run_.window.startTimer(Timer::Timer2);
}

void Tflive::FormShow() { run_.window.pumpEvents(); }
void Tflive::FormClick() { run_.window.pumpEvents(); }
void Tflive::Timer1Timer() { run_.window.pumpEvents(); }

void Tflive::Timer2Timer() {
  run_.window.stopTimer(Timer::Timer2);
  try {
    throughDatabase(texts::kStepLogRecord, [this] { writeLogRecord(); });
  } catch (const DatabaseError&) {
    // A server that could not be reached at start-up fails here the same
    // way; the user was told then, and retries with "Cerca aggiornamenti".
    if (run_.connectionFailedAtStart) return;
    throw;
  }
  cercaClick();
}

void Tflive::writeLogRecord() {
  run_.database.insertLog({formatDateTime(run_.system.localDateTime()), texts::kLogCliente,
                           run_.system.localUserName(), run_.system.computerName()});
}

void Tflive::cercaClick() {
  // The check pumps events; a click waiting there must not start a second
  // check on top of this one.
  if (checkRunning_) return;
  RunningCheck running(checkRunning_);
  throughDatabase(texts::kStepCheck, [this] { UpdateCheck(run_, restart_).run(); });
}

void Tflive::throughDatabase(const char* stepName, const std::function<void()>& step) {
  try {
    run_.noteFailureOf(stepName, step);
  } catch (const DatabaseError&) {
    databaseFailed_ = true;
    showStatus();
    throw;
  }
  if (!databaseFailed_) return;
  databaseFailed_ = false;
  showStatus();
}

void Tflive::showStatus() {
  run_.window.setText(Element::p2, texts::kStatusPrefix + run_.system.ownFileVersion() +
                                       (databaseFailed_ ? texts::kStatusNoDatabase : ""));
}

void Tflive::scaricaClick() {
  run_.noteFailureOf(texts::kStepUpdate,
                     [this] { UpdateRun(run_, installation_, restart_).run(); });
}

void Tflive::AdvGlowButton1Click() {
  run_.window.setVisible(Element::pn, false);
  run_.window.endProgram();
}

}  // namespace tervane
