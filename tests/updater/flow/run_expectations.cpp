/*
 * Checks what update runs leave behind for the end-to-end tests. RunLogLines reads the run log in
 * the installation's "download" folder and strips each line's time. ExpectNothingInstalled
 * compares a run that installed nothing with its expected outcome, folder state, single message,
 * started programs, window and staging leftovers, then checks the log's last two lines.
 */
#include "tests/updater/flow/run_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/record/run_log.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {

namespace fs = std::filesystem;

namespace {

// sizeof counts the literal's terminating zero, so this is 20: the 19 characters of the time plus
// the space after it.
constexpr size_t kTimeWidth = sizeof "yyyy-mm-dd hh:mm:ss";

}  // namespace

std::vector<std::string> RunLogLines(const fs::path& appFolder) {
  std::istringstream log(ReadFileText(appFolder / "download" / kRunLogFile));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The character at index 19 must be a space; a line of 20 characters or fewer compares 0 with
    // ' ' and fails, naming the line.
    EXPECT_EQ(line.size() > kTimeWidth ? line[kTimeWidth - 1] : 0, ' ') << line;
    // Clamping with min gives short lines an empty string instead of an out-of-range throw.
    lines.push_back(line.substr(std::min(line.size(), kTimeWidth)));
  }
  return lines;
}

void ExpectNothingInstalled(const Tflive& updater, const SimulatedWindow& window,
                            const RecordingSystem& system, const fs::path& appFolder,
                            const FolderState& before, const NothingInstalled& expected) {
  EXPECT_EQ(updater.outcome(), expected.outcome);
  EXPECT_EQ(stateOf(appFolder, {"download"}), before);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].find(expected.reason), std::string::npos) << window.messages[0];
  EXPECT_NE(window.messages[0].find(texts::kTervaneUnchanged), std::string::npos);
  EXPECT_TRUE(system.ended.empty());
  const std::string program = utf8Of(appFolder / "tervane.exe");
  EXPECT_EQ(system.started, expected.tervaneRunning ? std::vector<std::string>{}
                                                    : std::vector<std::string>{program});
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(window.text(Element::effettuato), texts::kNonInstallato);
  EXPECT_FALSE(window.visible(Element::downlhttp));
  EXPECT_FALSE(window.visible(Element::installa));
  EXPECT_FALSE(fs::exists(appFolder / kStagingFolder));
  EXPECT_FALSE(fs::exists(appFolder / kSwapJournalFile));
  // With "download" a link, the log checks below are skipped.
  if (fs::is_symlink(appFolder / "download")) return;
  std::string told = window.messages[0];
  // Each newline of the message becomes " | " before it is compared with the one-line log entry,
  // so "a\nb" is expected as "a | b".
  for (size_t at; (at = told.find('\n')) != std::string::npos;) told.replace(at, 1, " | ");
  const std::vector<std::string> lines = RunLogLines(appFolder);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], texts::kLogOutcome + told);
  EXPECT_EQ(lines.back(),
            (expected.tervaneRunning ? texts::kLogLeftRunning : texts::kLogStarted) + program);
}

}  // namespace tervane::test
