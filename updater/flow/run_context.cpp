// What the steps of a run share, and how they log a line, a failure and what the user is told.
#include "updater/flow/run_context.h"

#include <cstdio>
#include <exception>
#include <random>
#include <utility>

#include "updater/common/masked_message.h"
#include "updater/common/texts.h"

namespace tervane {
namespace {

// Draws one value from std::random_device and prints it as eight zero-padded lowercase hex digits;
// the ninth byte holds the terminator, so 0x1a2b3c becomes "001a2b3c".
std::string newRunId() {
  std::random_device random;
  char id[9];
  std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(random()));
  return id;
}

}  // namespace

RunContext::RunContext(Window& window, UpdateDatabase& database, Transfer& transfer,
                       OperatingSystem& system, Settings settings, SwapSteps* swapSteps)
    : runId(newRunId()),
      window(window),
      database(database),
      transfer(transfer),
      system(system),
      settings(std::move(settings)),
      swapSteps(swapSteps) {}

void RunContext::note(const std::string& line) {
  log.record(formatDateTime(system.localDateTime()), line);
}

// Logs only errors derived from std::exception, with the database password masked out of their
// text, then rethrows the same error so the caller still handles it.
void RunContext::noteFailureOf(const char* stepName, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    noteError(stepName, maskedMessage(error.what(), settings.database.password));
    throw;
  }
}

// With stepName "check" and message "x", the line is kLogFailed followed by " (check): x".
void RunContext::noteError(const char* stepName, const std::string& message) {
  note(texts::kLogFailed + (" (" + std::string(stepName) + "): ") + message);
}

// The outcome is logged before the message is shown.
void RunContext::tell(const std::string& text) {
  note(texts::kLogOutcome + text);
  window.showMessage(text);
}

}  // namespace tervane
