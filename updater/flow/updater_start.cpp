// The start of a run: interrupted swaps finished, the database connected, the installation found.
#include "updater/flow/updater_start.h"

#include <exception>

#include "updater/common/release_order.h"
#include "updater/common/texts.h"
#include "updater/flow/installation_discovery.h"
#include "updater/flow/interrupted_updates.h"
#include "updater/platform/paths.h"
#include "updater/record/installed_release.h"

namespace tervane {
namespace {

constexpr char kFirstRelease[] = "1.0.0.0";

}  // namespace

void UpdaterStart::run() {
  UpdaterState& state = run_.state;
  run_.note(texts::kLogStart + run_.system.ownFileVersion() + texts::kLogRunId + run_.runId +
            texts::kLogUser + run_.system.localUserName() + texts::kLogComputer +
            run_.system.computerName() + ")");
  InterruptedUpdates(run_).finish();
  run_.window.setPanelGeometry({8, 4, 393, 265});
  state.cartellainst = folderOf(run_.system.ownExecutablePath());
  // A server that cannot be reached now is reported once the window is
  // complete: the check reconnects, and a later "Cerca aggiornamenti" must
  // find the installation and the codes it asks the server for.
  run_.note(texts::kLogDatabase + run_.settings.database.host + ":" +
            std::to_string(run_.settings.database.port));
  std::exception_ptr connectionFailure;
  try {
    if (run_.database.isOpen()) run_.database.close();
    run_.database.open();
  } catch (...) {
    connectionFailure = std::current_exception();
  }
  run_.window.setChecked(Element::RBHTTP, true);
  state.fileprogramma = state.cartellainst + kProgramFile;
  InstallationDiscovery(run_, installation_).discover();
  if (run_.outcome == UpdateOutcome::AlreadyRunning) return;
  run_.window.pumpEvents();
  state.codcliente = "zel";
  state.codprocedura = "zel";
  state.codprogramma = "tervane";
  readInstalledRelease();
  state.percorsoweb = "/" + run_.settings.webHost + "/zel";
  run_.connectionFailedAtStart = static_cast<bool>(connectionFailure);
  if (connectionFailure)
    run_.noteFailureOf(texts::kStepStart, [&] { std::rethrow_exception(connectionFailure); });
}

// The release this updater installed last. Before its first update the
// installation counts as the release its program's version resource names
// (on Windows), but never as one older than the first release: a resource
// left at 0.0.0.0 lets no older release in.
void UpdaterStart::readInstalledRelease() {
  const Result<std::string> recorded = tervane::readInstalledRelease(run_.state.cartellainst);
  if (recorded)
    run_.state.relattuale = recorded.value();
  else
    run_.note(texts::kLogRecordUnusable + recorded.reason());
  if (!run_.state.relattuale.empty()) return;
  const std::string version = run_.system.fileVersion(run_.state.fileprogramma);
  if (isNewerRelease(version, kFirstRelease)) {
    run_.state.relattuale = version;
    run_.note(texts::kLogReleaseOfProgram + version);
  } else {
    run_.state.relattuale = kFirstRelease;
  }
}

}  // namespace tervane
