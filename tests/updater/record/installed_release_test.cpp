#include "updater/record/installed_release.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/temp_dir.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"

namespace tervane {
namespace {

// No record is no release; a record is its one line; anything else is a
// problem that says what, never a release.
TEST(InstalledReleaseTest, OnlyAWholeLineIsARelease) {
  const struct {
    const char* name;
    std::optional<std::string> content;  // none: no record at all
    std::string release;
    const char* problem;  // null when the record is read
  } cases[] = {
      {"no record", std::nullopt, "", nullptr},
      {"a release", "1.0.1\n", "1.0.1", nullptr},
      {"no line end", "1.0.1", "", texts::kRecordMalformed},
      {"empty", "", "", texts::kRecordMalformed},
      {"too large", std::string(300, '1') + "\n", "", texts::kFileTooLarge},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    za::test::TempDir folder;
    if (row.content)
      std::ofstream(folder.Path() / kInstalledReleaseFile, std::ios::binary) << *row.content;
    const Result<std::string> recorded =
        readInstalledRelease(utf8Of(folder.Path()) + kPathSeparator);
    if (row.problem == nullptr) {
      ASSERT_TRUE(recorded) << recorded.reason();
      EXPECT_EQ(recorded.value(), row.release);
    } else {
      ASSERT_FALSE(recorded);
      EXPECT_EQ(recorded.reason(), row.problem);
    }
  }
}

// What the update writes is what the next start reads.
TEST(InstalledReleaseTest, TheWrittenRecordReadsBack) {
  za::test::TempDir folder;
  std::ofstream(folder.Path() / kInstalledReleaseFile, std::ios::binary)
      << installedReleaseText("2.0.3.8");
  const Result<std::string> recorded = readInstalledRelease(utf8Of(folder.Path()) + kPathSeparator);
  ASSERT_TRUE(recorded) << recorded.reason();
  EXPECT_EQ(recorded.value(), "2.0.3.8");
}

}  // namespace
}  // namespace tervane
