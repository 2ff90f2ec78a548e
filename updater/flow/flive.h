#pragma once

#include <functional>
#include <string>

#include "updater/app/settings.h"
#include "updater/download/transfer.h"
#include "updater/flow/installation.h"
#include "updater/flow/run_context.h"
#include "updater/flow/tervane_restart.h"
#include "updater/flow/update_database.h"
#include "updater/flow/update_outcome.h"
#include "updater/flow/updater_state.h"
#include "updater/flow/window.h"
#include "updater/platform/operating_system.h"
#include "updater/record/run_log.h"

namespace tervane {

// The main window's handlers: each hands its event to the step of the run
// it starts (UpdaterStart, UpdateCheck, UpdateRun). An error of the
// database or the settings leaves the running handler, logged, and goes to
// the application-wide error report; every other failure ends the run with
// the user told why. The window, the database, the transfer and the system
// must outlive it, and so must `swapSteps`, the observer of the swap's
// steps, when given.
class Tflive {
 public:
  Tflive(Window& window, UpdateDatabase& database, Transfer& transfer, OperatingSystem& system,
         Settings settings, SwapSteps* swapSteps = nullptr);
  ~Tflive();
  Tflive(const Tflive&) = delete;
  Tflive& operator=(const Tflive&) = delete;

  const UpdaterState& state() const { return run_.state; }
  // Whether window creation found an installation of Tervane.
  bool installationFound() const { return installation_.found; }
  UpdateOutcome outcome() const { return run_.outcome; }
  // What went wrong, as told to the user; empty unless the update failed.
  const std::string& failureReason() const { return run_.failureReason; }
  bool checkRunning() const { return checkRunning_; }
  // The run's log, kept in the installation's download folder once it is known.
  RunLog& log() { return run_.log; }

  void FormCreate();           // the start-up: recovery, connection, installation
  void FormActivate();         // shows the updater's version and the installed release
  void FormShow();             // lets waiting events through
  void FormClick();            // lets waiting events through
  void Timer1Timer();          // lets waiting events through
  void Timer2Timer();          // the log record, then the check
  void cercaClick();           // the check; does nothing while another check runs
  void scaricaClick();         // the update of the offered release
  void AdvGlowButton1Click();  // ends the program from the not-installed notice

 private:
  void writeLogRecord();
  // Runs a step that needs the database; the status line says whether the
  // database answered.
  void throughDatabase(const char* stepName, const std::function<void()>& step);
  void showStatus();

  RunContext run_;
  Installation installation_;
  TervaneRestart restart_;
  bool checkRunning_ = false;
  bool databaseFailed_ = false;
};

}  // namespace tervane
