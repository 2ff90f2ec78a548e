#include "updater/flow/update_messages.h"

#include "updater/common/texts.h"

namespace tervane {
std::string fetchFailureMessage(const FetchResult& fetched) {
  const std::string first = fetched.outcome == FetchOutcome::Refused
                                ? texts::kSignatureRefused + fetched.reason
                                : texts::kDownloadFailed + fetched.reason;
  return first + ".\n" + texts::kTervaneUnchanged;
}

std::string refusedReleaseMessage(const std::string& refusal) {
  return notStagedMessage(refusal + ".");
}

std::string notStagedMessage(const std::string& reason) {
  return texts::kReleaseRefused + reason + "\n" + texts::kTervaneUnchanged;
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
