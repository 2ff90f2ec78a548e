#include "updater/flow/update_messages.h"

#include <algorithm>

#include "updater/common/texts.h"

namespace tervane {
namespace {

// A message box has room for this many item lines.
constexpr size_t kItemsNamed = 15;

std::string itemLines(const std::vector<ItemNotInstalled>& items) {
  std::string lines;
  const size_t named = std::min(items.size(), kItemsNamed);
  for (size_t i = 0; i < named; ++i) lines += "\n" + items[i].name + ": " + items[i].reason;
  if (items.size() > named)
    lines += "\n" + std::string(texts::kMoreItems) + std::to_string(items.size() - named);
  return lines;
}

}  // namespace

std::string fetchFailureMessage(const Problem& problem) {
  const std::string first = problem.kind == ProblemKind::Refused
                                ? texts::kSignatureRefused + problem.reason
                                : texts::kDownloadFailed + problem.reason;
  return first + ".\n" + texts::kTervaneUnchanged;
}

std::string refusedReleaseMessage(const StagingReport& report) {
  std::string message = texts::kReleaseRefused;
  if (!report.refused.empty()) {
    message += report.refused + ".";
    if (!report.notInstalled.empty()) message += itemLines(report.notInstalled);
  } else {
    message += texts::kItemsFailed + itemLines(report.notInstalled);
  }
  return message + "\n" + texts::kTervaneUnchanged;
}

std::string failedSwapMessage(const SwapResult& result) {
  const char* first =
      result.outcome == SwapOutcome::Broken ? texts::kSwapBroken : texts::kRolledBack;
  return first + std::string("\n") + texts::kDetail + result.detail;
}

std::string recoveryMessage(const Recovery& recovery) {
  switch (recovery.outcome) {
    case RecoveryOutcome::NothingToDo:
      return {};
    case RecoveryOutcome::Completed:
      return texts::kRecoveredCompleted + recovery.release + ".";
    case RecoveryOutcome::RolledBack:
      return texts::kRecoveredRolledBack;
    case RecoveryOutcome::Failed:
      return texts::kRecoveryFailed + recovery.detail;
  }
  return {};
}

}  // namespace tervane
