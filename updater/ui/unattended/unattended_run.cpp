// The unattended run: the window's steps in order on the console, the outcome as exit status.
#include "updater/ui/unattended/unattended_run.h"

#include <exception>

#include "updater/common/error_explanation.h"
#include "updater/common/printable_text.h"
#include "updater/db/mariadb_database.h"
#include "updater/flow/flive.h"
#include "updater/net/web_copy_transfer.h"
#include "updater/ui/unattended/console_window.h"

namespace tervane {
namespace {

// Maps the run's outcome to the exit status. UpToDate and Updated both give 0, and every outcome
// not named here ends as kUpdateFailed.
int statusOf(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::UpToDate:
    case UpdateOutcome::Updated:
      return kUpToDateOrUpdated;
    case UpdateOutcome::NoReleaseRow:
      return kNoReleaseRow;
    case UpdateOutcome::NoInstallation:
      return kNoInstallation;
    case UpdateOutcome::AlreadyRunning:
      return kAlreadyRunning;
    default:
      return kUpdateFailed;
  }
}

}  // namespace

int runUnattended(const Settings& settings, OperatingSystem& system, std::ostream& out,
                  std::ostream& err, SwapSteps* swapSteps) {
  // The console window writes the run's window steps to `out`, and the log is echoed there too, so
  // progress and log lines share one stream.
  ConsoleWindow window(out);
  MariaDbDatabase database(settings.database);
  WebCopyTransfer transfer;
  Tflive flive(window, database, transfer, system, settings, swapSteps);
  flive.log().echoTo(out);
  try {
    // The window's start, its first activation and the check's timer tick,
    // in the order the window would see them.
    flive.FormCreate();
    // When FormCreate finds another updater at work, the remaining steps are skipped and the
    // status becomes kAlreadyRunning.
    if (flive.outcome() != UpdateOutcome::AlreadyRunning) {
      flive.FormActivate();
      flive.Timer2Timer();
      // The download runs only when the check offered a newer release; any other outcome of the
      // check stands as it is.
      if (flive.outcome() == UpdateOutcome::Offered) flive.scaricaClick();
    }
  } catch (const std::exception& error) {
    // Any exception ends the run with status 2, whatever outcome was reached. Its text has the
    // database password masked and its control characters escaped line by line.
    err << escapedControlsByLine(explainedError(error, settings.database.password)) << std::endl;
    return kUpdateFailed;
  }
  const int status = statusOf(flive.outcome());
  // Only these three statuses write a reason to `err`; statuses 0 and 1 leave it silent. An empty
  // reason is replaced by a general sentence.
  if (status == kUpdateFailed || status == kNoInstallation || status == kAlreadyRunning) {
    const std::string& reason = flive.failureReason();
    err << (reason.empty() ? std::string("l'aggiornamento non è stato eseguito")
                           : escapedControlsByLine(reason))
        << std::endl;
  }
  return status;
}

}  // namespace tervane
