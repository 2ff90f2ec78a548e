#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "updater/common/result.h"
#include "updater/download/differential_plan.h"
#include "updater/download/transfer.h"
#include "updater/verify/release_manifest.h"

namespace tervane {

// What fetching a release in parts came to.
struct DifferentialFetch {
  enum class End {
    Fetched,       // the changed items are in the archive file, each as listed
    WholeArrived,  // the server sent the whole archive: it is checked whole
    WholeNeeded,   // parts gain nothing here: the archive is downloaded whole
  };
  End end = End::WholeNeeded;
  std::string whyWhole;   // for WholeNeeded, in Italian, for the log
  DifferentialPlan plan;  // for Fetched
  int64_t fetched = 0;    // bytes asked for, the directory's included
};

// Fetches in parts, with single-range requests, the release that `manifest`
// and its item list `listed` describe, into `archive`'s target: a file of the
// archive's size holding its directory, which must be the signed one, and
// the bytes of each item that differs from the files of `installation`
// (see planDifferential), whose content must be the listed one; a part that
// fails its check is fetched once more. `view` (may be null) shows the
// progress over every part; `announce` gets the line that says how much is
// fetched, before the items are. Failed: a transfer did not complete;
// Refused: a part is not the signed one even when fetched again.
Result<DifferentialFetch> fetchDifferential(
    Transfer& transfer, DownloadObserver* view, const WebCopyItem& archive,
    const ReleaseManifest& manifest, const std::vector<ManifestItem>& listed,
    const std::string& installation, const std::function<void(const std::string&)>& announce);

// "3 file modificati su 300: 4,2 MB da scaricare invece di 157 MB".
std::string differentialSummary(int changedFiles, int files, int64_t toFetch, int64_t archiveSize);

}  // namespace tervane
