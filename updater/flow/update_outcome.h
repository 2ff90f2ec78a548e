#pragma once

namespace tervane {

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

}  // namespace tervane
