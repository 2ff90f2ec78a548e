// What the steps of a run share, and how they log a line, a failure and what the user is told.
#include "updater/flow/run_context.h"

#include <exception>
#include <utility>

#include "updater/common/masked_message.h"
#include "updater/common/texts.h"

namespace tervane {

RunContext::RunContext(Window& window, UpdateDatabase& database, Transfer& transfer,
                       OperatingSystem& system, Settings settings, SwapSteps* swapSteps)
    : window(window),
      database(database),
      transfer(transfer),
      system(system),
      settings(std::move(settings)),
      swapSteps(swapSteps) {}

void RunContext::note(const std::string& line) {
  log.record(formatDateTime(system.localDateTime()), line);
}

void RunContext::noteFailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    note(texts::kLogFailed + maskedMessage(error.what(), settings.database.password));
    throw;
  }
}

void RunContext::tell(const std::string& text) {
  note(texts::kLogOutcome + text);
  window.showMessage(text);
}

}  // namespace tervane
