#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/updater/e2e/installation_folder.h"
#include "tests/updater/recording_system.h"
#include "tests/updater/simulated_window.h"
#include "updater/flow/flive.h"

namespace tervane::test {

// The lines of the run's log in the download folder of `appFolder`, without
// their times.
std::vector<std::string> RunLogLines(const std::filesystem::path& appFolder);

// What a run that installed nothing must show, whatever servers it ran
// against.
struct NothingInstalled {
  UpdateOutcome outcome;
  std::string reason;           // found in the one message shown
  bool tervaneRunning = false;  // Tervane ran untouched, so it is not started
};

// The installation (apart from "download") is `before`; the user was told
// why, Tervane was started unless it still runs (it was never ended), the
// window closed, nothing of the swap left, and the log (kept only in a
// download folder of the installation's own) ends with the outcome and the
// start.
void ExpectNothingInstalled(const Tflive& updater, const SimulatedWindow& window,
                            const RecordingSystem& system, const std::filesystem::path& appFolder,
                            const FolderState& before, const NothingInstalled& expected);

}  // namespace tervane::test
