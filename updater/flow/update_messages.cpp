// The messages that tell the user why nothing was installed, what a swap left, what recovery did.
#include "updater/flow/update_messages.h"

#include "updater/common/texts.h"

namespace tervane {

std::string fetchFailureMessage(const Problem& problem) {
  const std::string first = problem.kind == ProblemKind::Refused
                                ? texts::kSignatureRefused + problem.reason
                                : texts::kDownloadFailed + problem.reason;
  return first + ".\n" + texts::kTervaneUnchanged;
}

std::string refusedReleaseMessage(const std::string& refusal) {
  return notStagedMessage(refusal + ".");
}

std::string notStagedMessage(const std::string& reason) {
  return texts::kReleaseRefused + reason + "\n" + texts::kTervaneUnchanged;
}

std::string failedSwapMessage(const Problem& swapped) {
  const char* first = swapped.kind == ProblemKind::Broken ? texts::kSwapBroken : texts::kRolledBack;
  return first + std::string("\n") + texts::kDetail + swapped.reason;
}

std::string recoveryMessage(const Result<Recovery>& recovery) {
  if (!recovery) return texts::kRecoveryFailed + recovery.reason();
  switch (recovery->outcome) {
    case Recovery::Outcome::NothingToDo:
      return {};
    case Recovery::Outcome::Completed:
      return texts::kRecoveredCompleted + recovery->release + ".";
    case Recovery::Outcome::RolledBack:
      return texts::kRecoveredRolledBack;
  }
  return {};
}

}  // namespace tervane
