#pragma once

#include "updater/core/operating_system.h"
#include "updater/core/settings.h"
#include "updater/core/update_database.h"
#include "updater/core/updater_state.h"
#include "updater/core/window.h"

namespace tervane {

// The main window's logic: start-up, the update check and its outcomes.
// It drives a Window and never handles errors itself: an exception leaves the
// running handler and goes to the application-wide error report.
// The window, the database and the system must outlive it.
class Tflive {
 public:
  Tflive(Window& window, UpdateDatabase& database, OperatingSystem& system, Settings settings);

  const UpdaterState& state() const { return state_; }
  bool checkRunning() const { return checkRunning_; }

  void FormCreate();
  void FormActivate();
  void FormShow();
  void FormClick();
  void Timer1Timer();
  void Timer2Timer();  // the log record, then the check
  void cercaClick();   // the check; does nothing while another check runs
  void scaricaClick();
  void AdvGlowButton1Click();

 private:
  void discoverInstallation();
  void writeLogRecord();
  void offerUpdate();
  void endUpToDate();

  Window& window_;
  UpdateDatabase& database_;
  OperatingSystem& system_;
  Settings settings_;
  UpdaterState state_;
  bool checkRunning_ = false;
};

}  // namespace tervane
