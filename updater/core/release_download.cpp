#include "updater/core/release_download.h"

#include "updater/core/paths.h"
#include "updater/core/texts.h"
#include "updater/net/release_signature.h"

namespace tervane {
namespace {

std::string withDetail(std::string reason, const std::string& detail) {
  return detail.empty() ? reason : reason + " (" + detail + ")";
}

std::string failedTransfer(const std::string& fileName, const DownloadResult& result) {
  return fileName + ": " + describeDownloadFailure(result);
}

}  // namespace

std::string archiveUrl(const std::string& scheme, const std::string& percorsoweb) {
  return scheme + ":/" + percorsoweb + "/" + kArchiveName;
}

std::string describeDownloadFailure(const DownloadResult& result) {
  switch (result.outcome) {
    case DownloadOutcome::Completed:
      return {};
    case DownloadOutcome::NoResponse:
      return withDetail(texts::kNoResponse, result.detail);
    case DownloadOutcome::HttpError:
      return texts::kHttpStatus + std::to_string(result.httpStatus);
    case DownloadOutcome::Truncated:
      return withDetail(texts::kTruncated, result.announced >= 0
                                               ? std::to_string(result.received) + " di " +
                                                     std::to_string(result.announced) + " byte"
                                               : result.detail);
    case DownloadOutcome::Cancelled:
      return texts::kCancelled;
    case DownloadOutcome::CannotWrite:
      return withDetail(texts::kCannotWrite, result.detail);
  }
  return {};
}

FetchResult fetchRelease(Window& window, const Settings& settings, const std::string& url,
                         const std::string& folder) {
  const DownloadResult archive = window.transfer({url, folder, kArchiveName});
  if (archive.outcome != DownloadOutcome::Completed)
    return {FetchOutcome::Failed, failedTransfer(kArchiveName, archive)};
  if (settings.releasePublicKey.empty()) return {FetchOutcome::Fetched, {}};

  const DownloadResult signature = window.transfer({url + ".sig", folder, kSignatureName});
  if (signature.outcome != DownloadOutcome::Completed)
    return {FetchOutcome::Failed, failedTransfer(kSignatureName, signature)};
  const std::string base = withTrailingSeparator(folder);
  std::string reason;
  if (!VerifyReleaseSignature(base + kArchiveName, base + kSignatureName, settings.releasePublicKey,
                              reason))
    return {FetchOutcome::Refused, reason};
  return {FetchOutcome::Fetched, {}};
}

}  // namespace tervane
