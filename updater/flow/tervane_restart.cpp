// Tervane's processes around an update: ended for the swap, started again when the run ends.
#include "updater/flow/tervane_restart.h"

#include "updater/common/texts.h"
#include "updater/platform/paths.h"

namespace tervane {

std::vector<std::string> TervaneRestart::Termina_Applicazione() {
  ended_ = true;
  return run_.system.endProcessesNamed(programTargetName());
}

// The start is not checked; the log says it happened only when there was
// a program to start.
void TervaneRestart::start() {
  const std::string& program = run_.state.fileprogramma;
  if (!installation_.unsafeFolders.empty()) {
    run_.note(texts::kLogNotStartedUnsafe + program);
    return;
  }
  run_.system.shellOpen(program);
  run_.note((run_.system.fileExists(program) ? texts::kLogStarted : texts::kLogNotStarted) +
            program);
}

// Tervane is started again when the update ended it, or when it was not
// running at all, as after any run; a copy that the update never touched
// keeps running alone, not beside a second one.
void TervaneRestart::startUnlessLeftRunning() {
  if (!ended_ && run_.system.processRunningNamed(programTargetName())) {
    run_.note(texts::kLogLeftRunning + run_.state.fileprogramma);
    return;
  }
  start();
}

// The name that running copies of Tervane are known by.
std::string TervaneRestart::programTargetName() const {
  return upperCaseAscii(fileNameOf(run_.state.fileprogramma));
}

}  // namespace tervane
