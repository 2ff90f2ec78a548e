#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // A release fetched in parts: by item name, the items that differ from
  // the installed files, the only ones in the archive file and the only
  // ones to stage, each with the SHA-256 its content must have (empty for
  // a folder). None when the archive was fetched whole.
  std::optional<std::map<std::string, std::string>> changedItems;
  int64_t fetchedBytes = 0;  // what the parts took, the directory's included
  // Why a release that could be fetched in parts was downloaded whole.
  std::string wholeDownloadReason;
};

// Says to the user and the log how much a release fetched in parts takes.
using FetchAnnouncement = std::function<void(const std::string& line)>;

// Downloads `url` into `folder` as "aggiorna.zip" through `transfer`, each
// item shown by `progress`, within the settings' bounds. When `settings` hold
// the vendor's public key, the manifest and its signature are downloaded
// first from beside the archive: the signature must verify, the manifest
// must name the offered release, newer than the installed one, for this
// customer's program, and the archive must have exactly its size and
// SHA-256. When the signed manifest binds every item and the server serves
// parts, only the items that differ from the files of `installation` are
// fetched, each checked against the signed item list (see fetchDifferential,
// which tells `announce` how much); a server that does not serve parts, or
// a change of most of the archive, means the whole download. Failed: the
// archive or its manifest did not arrive; Refused: the manifest is not the
// vendor's, or not for this release, or the archive (or a part) not its.
Result<FetchedRelease> fetchRelease(Transfer& transfer, const ProgressViews& progress,
                                    const Settings& settings, const std::string& url,
                                    const std::string& folder, const OfferedRelease& offered,
                                    const std::string& installation,
                                    const FetchAnnouncement& announce);

// Removes what fetchRelease downloads into `folder` (the archive, the
// manifest, its signature and the item list): a refused release is not kept.
void removeFetchedFiles(const std::string& folder);

// Why a transfer did not complete, in Italian.
std::string describeDownloadFailure(const DownloadResult& result);

}  // namespace tervane
