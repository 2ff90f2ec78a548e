#pragma once

#include <functional>
#include <string>

#include "updater/app/settings.h"
#include "updater/download/transfer.h"
#include "updater/flow/update_database.h"
#include "updater/flow/update_outcome.h"
#include "updater/flow/updater_state.h"
#include "updater/flow/window.h"
#include "updater/platform/operating_system.h"
#include "updater/record/run_log.h"
#include "updater/swap/swap_steps.h"

namespace tervane {

// What every step of a run shares: the window it drives, what it talks to,
// its settings, the values it keeps, its log and where it stands. The window,
// the database, the transfer and the system must outlive it.
struct RunContext {
  RunContext(Window& window, UpdateDatabase& database, Transfer& transfer, OperatingSystem& system,
             Settings settings, SwapSteps* swapSteps);

  // Writes a line of the run's log, stamped with the local time.
  void note(const std::string& line);
  // Runs step; an error that leaves it is logged, with the step's name, on
  // its way to the caller.
  void noteFailureOf(const char* stepName, const std::function<void()>& step);
  // Writes an error line of the step `stepName`.
  void noteError(const char* stepName, const std::string& message);
  // Logs `text` as the run's outcome and shows it to the user.
  void tell(const std::string& text);

  // Tells this run's lines from another's in the same log.
  const std::string runId;
  Window& window;
  UpdateDatabase& database;
  Transfer& transfer;
  OperatingSystem& system;
  const Settings settings;
  // The observer of the swap's steps; none in the shipped program.
  SwapSteps* const swapSteps;
  UpdaterState state;
  RunLog log;
  UpdateOutcome outcome = UpdateOutcome::Checking;
  // What went wrong, as told to the user; empty unless the update failed.
  std::string failureReason;
  // The database could not be reached at start-up, and the user was told.
  bool connectionFailedAtStart = false;
};

}  // namespace tervane
