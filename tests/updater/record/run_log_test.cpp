#include "updater/record/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using za::test::ReadFileText;

// Lines recorded before the installation is known reach the file first;
// every line is echoed as it comes, its line breaks made visible and its
// control characters escaped.
TEST(RunLogTest, LinesBeforeTheFileIsKnownAreKeptAndEchoed) {
  za::test::TempDir folder;
  const fs::path file = folder.Path() / "run.log";
  std::ostringstream echo;
  RunLog log;
  log.echoTo(echo);
  log.record("2026-12-13 10:00:00", "start");
  log.keepIn(file.string());
  log.record("2026-12-13 10:00:01", "two\r\nlines");
  log.record("2026-12-13 10:00:02", "release \x1b[2J\xff è");
  const std::string expected =
      "2026-12-13 10:00:00 start\n2026-12-13 10:00:01 two | lines\n"
      "2026-12-13 10:00:02 release \\x1b[2J\\xff è\n";
  EXPECT_EQ(ReadFileText(file), expected);
  EXPECT_EQ(echo.str(), expected);
}

// Many runs later the file is still within its bound, holds the newest
// lines whole, and has lost the oldest.
TEST(RunLogTest, TheOldestLinesGoFirst) {
  za::test::TempDir folder;
  const fs::path file = folder.Path() / "run.log";
  constexpr int64_t kBound = 4096;
  for (int run = 0; run < 200; ++run) {
    RunLog log(kBound);
    log.keepIn(file.string());
    log.record("2026-12-13 10:00:00", "run " + std::to_string(run));
  }
  const std::string text = ReadFileText(file);
  EXPECT_LE(static_cast<int64_t>(text.size()), kBound);
  EXPECT_EQ(text.rfind("2026-12-13 10:00:00 run 199\n"), text.size() - 28);
  EXPECT_EQ(text.find("run 0\n"), std::string::npos);
  EXPECT_EQ(text.rfind("2026-12-13", 0), 0u) << "the file starts inside a line";
}

// A log file that is a link is never followed: what it points at stays.
TEST(RunLogTest, ALinkInPlaceOfTheFileIsNotFollowed) {
  za::test::TempDir folder;
  const fs::path target = folder.Path() / "elsewhere.txt";
  { std::ofstream(target) << "keep"; }
  std::error_code noLink;
  fs::create_symlink(target, folder.Path() / "run.log", noLink);
#ifdef _WIN32
  if (noLink) GTEST_SKIP() << "mingw's C++ runtime makes no symbolic links: " << noLink.message();
#endif
  ASSERT_FALSE(noLink) << noLink.message();
  RunLog log(64);
  log.keepIn((folder.Path() / "run.log").string());
  for (int i = 0; i < 10; ++i) log.record("2026-12-13 10:00:00", "line");
  EXPECT_EQ(ReadFileText(target), "keep");
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "run.log"));
}

}  // namespace
}  // namespace tervane
