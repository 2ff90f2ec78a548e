#pragma once

#include <string>

namespace tervane {

// The installation's "download" folder holds the journal of a running swap
// and the staging folder. The swap reaches them through the download
// folder as opened for the run (`download`, see DownloadFolder); the
// installation's own files through folders reached from `installation` (a
// native folder ending in a separator) without following a link.
inline constexpr char kDownloadFolder[] = "download";
inline constexpr char kSwapJournalName[] = "aggiornamento.journal";
inline constexpr char kStagingName[] = "staging";
// Backups a complete swap could not remove (on Windows, of programs that
// were running), in the journal's form, for the next run to remove.
inline constexpr char kHeldBackupsName[] = "backup-in-uso.journal";
// As the journal names them, relative to the installation.
inline constexpr char kSwapJournalFile[] = "download/aggiornamento.journal";
inline constexpr char kStagingFolder[] = "download/staging";

// The journal and the staging folder in the download folder as opened for
// the run.
inline std::string journalIn(const std::string& download) {
  return download + "/" + kSwapJournalName;
}
inline std::string stagingIn(const std::string& download) { return download + "/" + kStagingName; }
inline std::string heldBackupsIn(const std::string& download) {
  return download + "/" + kHeldBackupsName;
}

// A staged file's name relative to the download folder.
inline std::string stagedName(const std::string& path) {
  return std::string(kStagingName) + "/" + path;
}

}  // namespace tervane
