#pragma once

#include <string>

#include "updater/core/settings.h"
#include "updater/core/window.h"

namespace tervane {

inline constexpr char kArchiveName[] = "aggiorna.zip";
inline constexpr char kSignatureName[] = "aggiorna.zip.sig";

// The archive URL: the scheme, ":/", `percorsoweb` ("/host/zel") and
// "/aggiorna.zip".
std::string archiveUrl(const std::string& scheme, const std::string& percorsoweb);

enum class FetchOutcome {
  Fetched,  // the archive is complete (and, when releases are signed, verified)
  Failed,   // the archive or its signature did not arrive
  Refused,  // the signature does not verify the archive
};

struct FetchResult {
  FetchOutcome outcome = FetchOutcome::Failed;
  std::string reason;  // in Italian, for the user; empty when fetched
};

// Downloads `url` into `folder` as "aggiorna.zip" through the window's
// download component. When `settings` hold the vendor's public key, the
// signature "aggiorna.zip.sig" from beside the archive is downloaded too and
// must verify the archive.
FetchResult fetchRelease(Window& window, const Settings& settings, const std::string& url,
                         const std::string& folder);

// Why a transfer did not complete, in Italian.
std::string describeDownloadFailure(const DownloadResult& result);

}  // namespace tervane
