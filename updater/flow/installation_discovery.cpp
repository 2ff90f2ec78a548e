// Finds Tervane's installation, opens its download folder under its lock and checks its folders.
#include "updater/flow/installation_discovery.h"

#include <utility>

#include "updater/common/texts.h"
#include "updater/platform/folder_safety.h"
#include "updater/platform/paths.h"
#include "updater/record/run_log.h"
#include "updater/swap/swap_layout.h"

namespace tervane {

// Tervane beside the updater, else in the fallback folder (whether its
// executable is there is not looked at), else the not-installed notice.
void InstallationDiscovery::discover() {
  UpdaterState& state = run_.state;
  if (run_.system.fileExists(state.fileprogramma)) return found();
  const std::string fallback = withTrailingSeparator(run_.settings.fallbackFolder);
  if (run_.system.folderExists(fallback)) {
    run_.system.setWorkingDirectory(fallback);
    state.cartellainst = fallback;
    state.fileprogramma = fallback + kProgramFile;
    return found();
  }
  run_.note(texts::kLogNoInstallation);
  run_.window.setVisible(Element::pn, true);
}

// The installation's download folder is made (or made the updater's own)
// and opened for the run. One updater at a time works on an installation:
// the lock in that folder is held from here to the end of the run. The log
// is kept in the folder, never by a run that another updater's lock turned
// away.
void InstallationDiscovery::found() {
  Installation& at = installation_;
  at.found = true;
  bool setAside = false;
  auto prepared = DownloadFolder::prepare(run_.state.cartellainst, setAside);
  if (prepared) {
    at.download = std::move(prepared).value();
    auto locked = UpdateLock::take(at.download->path());
    if (!locked && locked.kind() == ProblemKind::Busy) return endAlreadyRunning();
    if (locked) at.lock = std::move(locked).value();
    if (!locked) at.lockFailure = locked.reason();
    run_.log.keepIn(at.download->path() + "/" + kRunLogFile);
  } else {
    at.downloadProblem = prepared.reason();
    at.lockFailure = at.downloadProblem;
  }
  run_.note(texts::kLogInstallation + run_.state.cartellainst);
  if (setAside) run_.note(texts::kLogDownloadSetAside);
  if (!at.lock) run_.noteError(texts::kStepInstallation, at.lockFailure);
  checkFolderSafety();
}

// Another updater works on the installation: this run says so and ends
// before its check, leaving the installation and Tervane to that updater.
void InstallationDiscovery::endAlreadyRunning() {
  run_.outcome = UpdateOutcome::AlreadyRunning;
  run_.failureReason = texts::kAlreadyRunning;
  run_.tell(run_.failureReason);
  run_.window.close();
}

// Run as administrator, the updater takes nothing from folders that other
// users may change: not their release, not their tervane.exe to start.
// The settings file must be safe even when the risk of the folders is
// accepted, since it is where that risk is accepted.
void InstallationDiscovery::checkFolderSafety() {
  if (!runsWithMoreRights()) return;
  const UpdaterState& state = run_.state;
  const Settings& settings = run_.settings;
  Status safety = folderWritableByOthers(state.cartellainst + kDownloadFolder);
  if (safety) safety = folderWritableByOthers(state.cartellainst);
  // The program started after the run, as the administrator, is no one
  // else's to change either.
  if (safety) safety = fileWritableByOthers(state.fileprogramma);
  std::string problem = safety ? std::string() : safety.reason();
  if (!problem.empty() && settings.allowWritableByOthers) {
    run_.note(texts::kLogUnsafeAccepted + problem);
    problem.clear();
  }
  if (!problem.empty()) problem += "\n" + std::string(texts::kUnsafeFoldersFix);
  const Status settingsSafety =
      settings.sourceFile.empty() ? Status() : fileWritableByOthers(settings.sourceFile);
  if (!settingsSafety)
    problem = settingsSafety.reason() + "\n" + std::string(texts::kUnsafeSettingsFix);
  if (problem.empty()) return;
  installation_.unsafeFolders = texts::kUnsafeFolders + problem;
  run_.note(installation_.unsafeFolders);
}

}  // namespace tervane
