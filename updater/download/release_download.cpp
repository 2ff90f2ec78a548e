// Fetches the offered release: its signed manifest, when releases are signed, then the archive.
#include "updater/download/release_download.h"

#include <memory>
#include <utility>

#include "updater/common/release_order.h"
#include "updater/common/texts.h"
#include "updater/download/differential_download.h"
#include "updater/download/held_parts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/platform/paths.h"
#include "updater/record/verified_release.h"
#include "updater/verify/file_digest.h"
#include "updater/verify/release_manifest.h"
#include "updater/verify/release_signature.h"

namespace tervane {
namespace {

// Puts the detail in parentheses after the reason only when there is one: "X" with detail
// "time-out" gives "X (time-out)", and with an empty detail just "X".
std::string withDetail(std::string reason, const std::string& detail) {
  return detail.empty() ? reason : reason + " (" + detail + ")";
}

// The file's name leads the message, so the log tells which of the fetched files failed.
std::string failedTransfer(const std::string& fileName, const DownloadResult& result) {
  return fileName + ": " + describeDownloadFailure(result);
}

}  // namespace

std::string archiveUrl(const std::string& scheme, const std::string& percorsoweb) {
  return scheme + ":/" + percorsoweb + "/" + kArchiveName;
}

// Removes each fetched file and the parts record below `folder`, so a later run finds nothing to
// resume from.
void removeFetchedFiles(const std::string& folder) {
  for (const char* name :
       {kArchiveName, kManifestName, kManifestSignatureName, kItemListName, kHeldPartsName})
    removeFile(withTrailingSeparator(folder) + name);
}

// Completed gives an empty text; every other outcome gives its message, with the transport's or
// file system's detail where there is one.
std::string describeDownloadFailure(const DownloadResult& result) {
  switch (result.outcome) {
    case DownloadOutcome::Completed:
      return {};
    case DownloadOutcome::NoResponse:
      return withDetail(texts::kNoResponse, result.detail);
    case DownloadOutcome::HttpError:
      // Only the status number follows, e.g. "…404"; the detail is not used here.
      return texts::kHttpStatus + std::to_string(result.httpStatus);
    case DownloadOutcome::Truncated:
      // With a known length the byte counts replace the detail: 1000 received of 5000 announced
      // reads "1000 di 5000 byte".
      return withDetail(texts::kTruncated, result.announced >= 0
                                               ? std::to_string(result.received) + " di " +
                                                     std::to_string(result.announced) + " byte"
                                               : result.detail);
    case DownloadOutcome::Cancelled:
      return texts::kCancelled;
    case DownloadOutcome::CannotWrite:
      return withDetail(texts::kCannotWrite, result.detail);
    case DownloadOutcome::TooLarge:
      return withDetail(texts::kTooLarge, result.detail);
    case DownloadOutcome::TimedOut:
      return withDetail(texts::kTimedOut, result.detail);
    case DownloadOutcome::RedirectRefused:
      return withDetail(texts::kRedirectRefused, result.detail);
  }
  // Reached only for a value outside the enumerators.
  return {};
}

namespace {

// One transfer of `name` into `folder` within the settings' bounds.
WebCopyItem itemFor(const Settings& settings, const std::string& url, const std::string& folder,
                    const std::string& name, int64_t maxBytes) {
  // Every transfer shares the settings' time-out, redirect hosts and certificate file; only the
  // byte bound differs per file.
  WebCopyItem item;
  item.URL = url;
  item.TargetDir = folder;
  item.TargetFilename = name;
  item.MaxBytes = maxBytes;
  item.TimeoutSeconds = static_cast<long>(settings.downloadTimeoutSeconds);
  item.RedirectHosts = settings.redirectHosts;
  item.CaFile = settings.caFile;
  return item;
}

// One transfer, shown while it runs.
DownloadResult copyShown(Transfer& transfer, const ProgressViews& progress,
                         const WebCopyItem& item) {
  // A view is made only when a progress factory is given; it lives just for this copy.
  std::unique_ptr<DownloadObserver> view = progress ? progress(item) : nullptr;
  return transfer.copy(item, view.get());
}

// The vendor's manifest of the offered release, or why there is none.
Result<ReleaseManifest> fetchManifest(Transfer& transfer, const ProgressViews& progress,
                                      const Settings& settings, const std::string& url,
                                      const std::string& folder, const OfferedRelease& offered,
                                      std::string& recordProblem) {
  // The manifest's folder URL: the archive URL with the archive's name cut off, which relies on
  // `url` ending in that name, as archiveUrl builds it.
  const std::string base = url.substr(0, url.size() - std::string(kArchiveName).size());
  // Manifest first, then its signature, each under its own size bound; the first failed transfer
  // ends the fetch as Failed.
  for (const auto& [name, limit] : {std::pair{kManifestName, kLargestManifest},
                                    std::pair{kManifestSignatureName, kLargestSignature}}) {
    const WebCopyItem item = itemFor(settings, base + name, folder, name, limit);
    const DownloadResult result = copyShown(transfer, progress, item);
    if (result.outcome != DownloadOutcome::Completed) return failed(failedTransfer(name, result));
  }
  const std::string folderPath = withTrailingSeparator(folder);
  // Both are read back from disk with the same bounds; an unreadable one is Refused, not Failed.
  const Result<std::string> read = readSmallFile(folderPath + kManifestName, kLargestManifest);
  const Result<std::string> readSignature =
      readSmallFile(folderPath + kManifestSignatureName, kLargestSignature);
  if (!read || !readSignature) return refused(texts::kManifestUnreadable);
  const std::string& text = read.value();
  const std::string& signature = readSignature.value();
  // The signature is checked over the exact text before it is parsed, so nothing unsigned is ever
  // interpreted.
  if (Status verified = VerifySignature(text, signature, settings.releasePublicKey); !verified)
    return verified.problem();
  const Result<ReleaseManifest> parsed = parseManifest(text);
  if (!parsed) return refused(texts::kManifestMalformed + parsed.reason());
  const ReleaseManifest& manifest = parsed.value();
  // The checks run in order: the offered release, newer than the installed one, not older than the
  // verified record, then same customer and program.
  if (manifest.versione != offered.versione)
    return refused(texts::kManifestOtherRelease + manifest.versione + " / " + offered.versione);
  if (!isNewerRelease(manifest.versione, offered.installed))
    return refused(texts::kManifestNotNewer + manifest.versione + " / " + offered.installed);
  // Whatever the installation says, no release older than one this user
  // has seen verified.
  const Result<std::string> verified = readVerifiedRelease(settings.verifiedReleaseRecord);
  // An unreadable record only skips the check against it; its reason is kept for the log.
  if (!verified) recordProblem = verified.reason();
  if (verified && isNewerRelease(verified.value(), manifest.versione))
    return refused(texts::kManifestOlderThanVerified + manifest.versione + " / " +
                   verified.value());
  if (manifest.cliente != offered.cliente || manifest.programma != offered.programma)
    return refused(texts::kManifestOtherProgram + manifest.cliente + " " + manifest.programma);
  // The record only hardens the checks of later runs: one that cannot be
  // written does not stop this update, and the log says so.
  if (Status recorded = recordVerifiedRelease(settings.verifiedReleaseRecord, manifest.versione);
      !recorded)
    recordProblem += (recordProblem.empty() ? "" : "; ") + recorded.reason();
  // The record is written only after every check passed.
  return manifest;
}

// The item list that `manifest` binds, fetched beside it; why not, when it
// cannot be had.
Result<std::vector<ManifestItem>> fetchItemList(Transfer& transfer, const Settings& settings,
                                                const std::string& url, const std::string& folder,
                                                const ReleaseManifest& manifest) {
  // Same folder URL as the manifest's, so the list comes from beside it.
  const std::string base = url.substr(0, url.size() - std::string(kArchiveName).size());
  const WebCopyItem item =
      itemFor(settings, base + kItemListName, folder, kItemListName, kLargestItemList);
  // No progress view: the item list is small next to the archive.
  const DownloadResult result = transfer.copy(item, nullptr);
  if (result.outcome != DownloadOutcome::Completed)
    return failed(failedTransfer(kItemListName, result));
  const Result<std::string> text =
      readSmallFile(withTrailingSeparator(folder) + kItemListName, kLargestItemList);
  // A list that arrived but cannot be read counts as Failed; parseItemList decides whether its
  // content matches the manifest.
  if (!text) return failed(text.reason());
  return parseItemList(manifest, text.value());
}

// The release in parts when the manifest lists its items and the server
// serves parts; otherwise says why the archive is downloaded whole.
Result<DifferentialFetch> fetchInParts(Transfer& transfer, const ProgressViews& progress,
                                       const Settings& settings, const std::string& url,
                                       const std::string& folder, const ReleaseManifest& manifest,
                                       const std::string& installation,
                                       const FetchAnnouncement& announce) {
  // Starts as WholeNeeded, so a list that cannot be had becomes a whole download with a reason,
  // not an error.
  DifferentialFetch whole;
  const Result<std::vector<ManifestItem>> listed =
      fetchItemList(transfer, settings, url, folder, manifest);
  if (!listed) {
    whole.whyWhole = texts::kNoItemList + listed.reason();
    return whole;
  }
  // The manifest's size bounds the archive, parts or whole.
  const WebCopyItem item = itemFor(settings, url, folder, kArchiveName, manifest.size);
  // One view spans every part and the directory of the differential fetch.
  std::unique_ptr<DownloadObserver> view = progress ? progress(item) : nullptr;
  // Failed or Refused from here stop the release; they do not fall back to a whole download.
  return fetchDifferential(transfer, view.get(), item, manifest, listed.value(), installation,
                           announce);
}

}  // namespace

Result<FetchedRelease> fetchRelease(Transfer& transfer, const ProgressViews& progress,
                                    const Settings& settings, const std::string& url,
                                    const std::string& folder, const OfferedRelease& offered,
                                    const std::string& installation,
                                    const FetchAnnouncement& announce) {
  // Without a public key there is no manifest: `manifest` stays default and only the size bound
  // from settings protects the download.
  const bool signedReleases = !settings.releasePublicKey.empty();
  ReleaseManifest manifest;
  std::string recordProblem;
  if (signedReleases) {
    Result<ReleaseManifest> vouched =
        fetchManifest(transfer, progress, settings, url, folder, offered, recordProblem);
    if (!vouched) return vouched.problem();
    manifest = std::move(vouched).value();
  }
  // Parts are taken only when a signed digest vouches for every byte staged.
  DifferentialFetch parts;
  // Parts are tried only when the signed manifest binds an item list.
  if (signedReleases && manifest.bindsItems()) {
    Result<DifferentialFetch> inParts =
        fetchInParts(transfer, progress, settings, url, folder, manifest, installation, announce);
    if (!inParts) return inParts.problem();
    parts = std::move(inParts).value();
  }
  // A whole archive, however it came, holds no parts to resume.
  if (parts.end != DifferentialFetch::End::Fetched)
    removeFile(withTrailingSeparator(folder) + kHeldPartsName);
  // Bound example: unsigned with 200 megabytes allowed gives 200 << 20 = 209,715,200 bytes.
  if (parts.end == DifferentialFetch::End::WholeNeeded) {
    const int64_t bound =
        signedReleases ? manifest.size : int64_t{settings.maxDownloadMegabytes} << 20;
    const WebCopyItem item = itemFor(settings, url, folder, kArchiveName, bound);
    const DownloadResult archive = copyShown(transfer, progress, item);
    if (archive.outcome != DownloadOutcome::Completed)
      return failed(failedTransfer(kArchiveName, archive));
  }

  // What is checked is what the reader reads: the file stays open, and the
  // reader opens it by the held file's path, which names this very file.
  const std::string path = withTrailingSeparator(folder) + kArchiveName;
  // The file is opened once and kept open, so the bytes hashed below are those later read.
  auto held = HeldFile::open(path);
  if (!held) return failed(kArchiveName + (": " + held.reason()));
  std::shared_ptr<FetchedArchive> opened = std::move(held).value();
  FetchedRelease fetched;
  fetched.archive = opened;
  fetched.size = opened->size();
  fetched.signatureVerified = signedReleases;
  fetched.verifiedRecordProblem = recordProblem;
  fetched.wholeDownloadReason = parts.whyWhole;
  // A Fetched archive is checked by size only; its items were checked one by one.
  if (parts.end == DifferentialFetch::End::Fetched) {
    // Parts hold no whole to hash: each changed item was checked against the
    // signed list, and is again once staged.
    if (opened->size() != manifest.size) return refused(texts::kArchiveNotTheManifests);
    fetched.changedItems = parts.plan.changed;
    fetched.fetchedBytes = parts.fetched;
    return fetched;
  }
  // Hashes from offset 0 through readAt, advancing only on positive reads, until a read returns
  // zero or less.
  int64_t at = 0;
  fetched.sha256 = Sha256Of([&](unsigned char* buffer, size_t size) {
    const int64_t read = opened->readAt(at, buffer, size);
    if (read > 0) at += read;
    return read;
  });
  // Unsigned releases still get a digest, but nothing is compared against it.
  if (signedReleases && (opened->size() != manifest.size || fetched.sha256 != manifest.sha256))
    return refused(texts::kArchiveNotTheManifests);
  return fetched;
}

}  // namespace tervane
