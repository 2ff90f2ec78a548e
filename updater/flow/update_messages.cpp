// The messages that tell the user why nothing was installed, what a swap left, what recovery did.
#include "updater/flow/update_messages.h"

#include <algorithm>

#include "updater/common/texts.h"

namespace tervane {
namespace {

// A log line has room for this many file names.
constexpr size_t kFilesNamed = 10;

// `before`, how many files, `after`, then the first of them by name.
std::string fileList(const char* before, const char* after, const std::vector<std::string>& files) {
  // Example: with 12 files, named is min(12, 10) = 10, so the line is before, "12", after, ten
  // names joined by ", ", then a space, kMoreItems and "2".
  std::string line = before + std::to_string(files.size()) + after;
  const size_t named = std::min(files.size(), kFilesNamed);
  for (size_t i = 0; i < named; ++i) line += (i == 0 ? "" : ", ") + files[i];
  if (files.size() > named)
    line += " " + (texts::kMoreItems + std::to_string(files.size() - named));
  return line;
}

}  // namespace

// Only a Refused problem reads as a refused signature; every other kind reads as a failed
// download, and both end by saying Tervane is unchanged.
std::string fetchFailureMessage(const Problem& problem) {
  const std::string first = problem.kind == ProblemKind::Refused
                                ? texts::kSignatureRefused + problem.reason
                                : texts::kDownloadFailed + problem.reason;
  return first + ".\n" + texts::kTervaneUnchanged;
}

std::string refusedReleaseMessage(const std::string& refusal) {
  // The full stop is added here because notStagedMessage puts its reason in as given.
  return notStagedMessage(refusal + ".");
}

std::string notStagedMessage(const std::string& reason) {
  return texts::kReleaseRefused + reason + "\n" + texts::kTervaneUnchanged;
}

std::string failedSwapMessage(const Problem& swapped) {
  // Only Broken reads as a broken swap; any other kind is reported as rolled back.
  const char* first = swapped.kind == ProblemKind::Broken ? texts::kSwapBroken : texts::kRolledBack;
  return first + std::string("\n") + texts::kDetail + swapped.reason;
}

std::vector<std::string> rollbackLines(const SwapRollback& rollback) {
  std::vector<std::string> lines;
  // A list with no files adds no line, so a rollback that had nothing to do gives an empty vector.
  if (!rollback.putBack.empty())
    lines.push_back(fileList(texts::kLogPutBack, texts::kLogPutBackFiles, rollback.putBack));
  if (!rollback.notPutBack.empty())
    lines.push_back(
        fileList(texts::kLogNotPutBack, texts::kLogNotPutBackFiles, rollback.notPutBack));
  return lines;
}

std::string recoveryMessage(const Result<Recovery>& recovery) {
  // A failed recovery reports its reason instead of an outcome.
  if (!recovery) return texts::kRecoveryFailed + recovery.reason();
  switch (recovery->outcome) {
    case Recovery::Outcome::NothingToDo:
      return {};
    case Recovery::Outcome::Completed:
      return texts::kRecoveredCompleted + recovery->release + texts::kRecoveredCompletedCleanUp;
    case Recovery::Outcome::RolledBack:
      return texts::kRecoveredRolledBack;
  }
  // Reached only by a value outside the three outcomes.
  return {};
}

}  // namespace tervane
