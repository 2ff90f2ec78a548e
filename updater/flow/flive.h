#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "updater/app/settings.h"
#include "updater/flow/update_database.h"
#include "updater/flow/updater_state.h"
#include "updater/flow/window.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/operating_system.h"
#include "updater/platform/update_lock.h"
#include "updater/record/run_log.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

struct FetchResult;
struct Problem;

// Where a run stands; the unattended mode turns it into its exit status.
enum class UpdateOutcome {
  Checking,
  NoReleaseRow,
  UpToDate,
  Offered,  // a newer release waits for "Scarica aggiornamenti"
  Updated,
  DownloadFailed,   // nothing installed; Tervane left as it was
  Refused,          // the signature did not verify; nothing installed
  NotInstalled,     // the release failed its checks or an item failed; nothing changed
  RolledBack,       // the swap failed and the old release was put back
  Incomplete,       // the swap failed and so did its rollback; finished at the next start
  NoInstallation,   // no installation of Tervane to update
  AlreadyRunning,   // another updater works on the installation; nothing done
  UnusableRelease,  // the release row's `versione` is not printable text; nothing done
};

// The main window's logic: start-up, the update check and its outcomes.
// It drives a Window and never handles errors itself: an exception leaves the
// running handler and goes to the application-wide error report.
// The window, the database and the system must outlive it, and so must
// `swapSteps`, the observer of the swap's steps, when given.
class Tflive {
 public:
  Tflive(Window& window, UpdateDatabase& database, OperatingSystem& system, Settings settings,
         SwapSteps* swapSteps = nullptr);

  const UpdaterState& state() const { return state_; }
  // Whether window creation found an installation of Tervane.
  bool installationFound() const { return installationFound_; }
  UpdateOutcome outcome() const { return outcome_; }
  // What went wrong, as told to the user; empty unless the update failed.
  const std::string& failureReason() const { return failureReason_; }
  bool checkRunning() const { return checkRunning_; }
  // The run's log, kept in the installation's download folder once it is known.
  RunLog& log() { return log_; }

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
  void note(const std::string& line);
  // Runs step; an error that leaves it is logged on its way to the caller.
  void noteFailureOf(const std::function<void()>& step);
  void startTervane();
  void startTervaneUnlessLeftRunning();
  std::string programTargetName() const;
  void foundInstallation();
  void endAlreadyRunning();
  void checkFolderSafety();
  void check();
  void update();
  void finishInterruptedUpdates();
  void discoverInstallation();
  void writeLogRecord();
  void offerUpdate();
  void endUnusableRelease(const std::string& versione);
  void endUpToDate();
  void Termina_Applicazione(const std::string& targetName);
  void showDownloading();
  void showInstalling();
  void endUnchanged(UpdateOutcome outcome, const std::string& reason);
  void endSwapFailed(const Problem& swapped);
  void endUpdated(const std::string& release);

  Window& window_;
  UpdateDatabase& database_;
  OperatingSystem& system_;
  Settings settings_;
  SwapSteps* swapSteps_;
  UpdaterState state_;
  bool checkRunning_ = false;
  bool installationFound_ = false;
  // The installation's lock, held from its discovery to the end of the run;
  // null when it could not be had, for the reason in lockFailure_.
  std::unique_ptr<UpdateLock> lock_;
  std::string lockFailure_;
  bool tervaneEnded_ = false;  // the update ended Tervane for the swap
  // Copies of Tervane of other users that the update left running.
  std::vector<std::string> othersLeft_;
  UpdateOutcome outcome_ = UpdateOutcome::Checking;
  std::string failureReason_;
  RunLog log_;
  // The installation's download folder, opened for the whole run once the
  // installation is found; why not, when it could not be.
  std::unique_ptr<DownloadFolder> download_;
  std::string downloadProblem_;
  // Why, run as administrator, the updater neither updates nor starts
  // Tervane; empty when the folders are safe or their risk accepted.
  std::string unsafeFolders_;
};

}  // namespace tervane
