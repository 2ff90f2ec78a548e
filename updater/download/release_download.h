#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "updater/app/settings.h"
#include "updater/common/result.h"
#include "updater/download/transfer.h"
#include "updater/platform/held_file.h"

namespace tervane {

inline constexpr char kArchiveName[] = "aggiorna.zip";

// The archive URL: the scheme, ":/", `percorsoweb` ("/host/zel") and
// "/aggiorna.zip".
std::string archiveUrl(const std::string& scheme, const std::string& percorsoweb);

// The release that the check offered: what a signed manifest must vouch for.
struct OfferedRelease {
  std::string versione;   // the release row's
  std::string installed;  // the current release
  std::string cliente;
  std::string programma;
};

// The downloaded archive, held open: its `path()` names the very file that
// was checked for as long as it lives, whatever happens to its name.
using FetchedArchive = HeldFile;

// The archive complete (and, when releases are signed, as its manifest says).
struct FetchedRelease {
  std::shared_ptr<FetchedArchive> archive;
  // Of the fetched archive, for the run's log.
  int64_t size = -1;
  std::string sha256;
  bool signatureVerified = false;  // false also when releases are not signed
  // Why the record of the newest verified release could not be read or
  // written, when it could not: the update goes on without it.
  std::string verifiedRecordProblem;
};

// Downloads `url` into `folder` as "aggiorna.zip" through `transfer`, each
// item shown by `progress`, within the settings' bounds. When `settings` hold
// the vendor's public key, the manifest and its signature are downloaded
// first from beside the archive: the signature must verify, the manifest
// must name the offered release, newer than the installed one, for this
// customer's program, and the archive must have exactly its size and
// SHA-256. Failed: the archive or its manifest did not arrive; Refused: the
// manifest is not the vendor's, or not for this release, or the archive not
// its.
Result<FetchedRelease> fetchRelease(Transfer& transfer, const ProgressViews& progress,
                                    const Settings& settings, const std::string& url,
                                    const std::string& folder, const OfferedRelease& offered);

// Removes what fetchRelease downloads into `folder` (the archive, the
// manifest and its signature): a refused release is not kept.
void removeFetchedFiles(const std::string& folder);

// Why a transfer did not complete, in Italian.
std::string describeDownloadFailure(const DownloadResult& result);

}  // namespace tervane
