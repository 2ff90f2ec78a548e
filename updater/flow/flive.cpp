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
    throughDatabase([this] { writeLogRecord(); });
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
  throughDatabase([this] { UpdateCheck(run_, restart_).run(); });
}

void Tflive::throughDatabase(const std::function<void()>& step) {
  try {
    run_.noteFailureOf(step);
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
  run_.noteFailureOf([this] { UpdateRun(run_, installation_, restart_).run(); });
}

void Tflive::AdvGlowButton1Click() {
  run_.window.setVisible(Element::pn, false);
  run_.window.endProgram();
}

}  // namespace tervane
