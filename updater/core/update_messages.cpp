#include "updater/core/update_messages.h"

#include <algorithm>

#include "updater/core/texts.h"

namespace tervane {
namespace {

// A message box has room for this many item lines.
constexpr size_t kItemsNamed = 15;

}  // namespace

std::string fetchFailureMessage(const FetchResult& fetched) {
  const std::string first = fetched.outcome == FetchOutcome::Refused
                                ? texts::kSignatureRefused + fetched.reason
                                : texts::kDownloadFailed + fetched.reason;
  return first + ".\n" + texts::kTervaneUnchanged;
}

std::string incompleteMessage(const InstallationReport& report) {
  std::string message;
  if (!report.raised.empty()) message = texts::kArchiveUnreadable + report.raised + ".";
  if (!report.notInstalled.empty()) {
    if (!message.empty()) message += "\n";
    message += texts::kItemsNotInstalled;
    const size_t named = std::min(report.notInstalled.size(), kItemsNamed);
    for (size_t i = 0; i < named; ++i)
      message += "\n" + report.notInstalled[i].name + ": " + report.notInstalled[i].reason;
    if (report.notInstalled.size() > named)
      message += "\n" + std::string(texts::kMoreItems) +
                 std::to_string(report.notInstalled.size() - named);
  }
  return message + "\n" + texts::kTervaneRestarted;
}

}  // namespace tervane
