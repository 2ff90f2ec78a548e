// The plan of a swap: folders to make, files to rename in, and backup names
// that never take one already there.
#include "updater/swap/swap_plan.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/updater/swap/staged_release.h"
#include "updater/common/texts.h"
#include "updater/swap/release_swap.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

using SwapPlanTest = StagedRelease;

TEST_F(SwapPlanTest, TheInstalledFileGetsABackupBesideIt) {
  const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0");
  ASSERT_TRUE(plan) << plan.reason();
  EXPECT_EQ(plan->release, "2.0");
  EXPECT_EQ(plan->staging, kStagingFolder);
  EXPECT_EQ(plan->folders, std::vector<std::string>{"nuova"});
  ASSERT_EQ(plan->files.size(), 2u);
  const SwapPlan::File* exe = &plan->files[0];
  const SwapPlan::File* added = &plan->files[1];
  if (exe->path != "tervane.exe") std::swap(exe, added);
  EXPECT_EQ(exe->backup, ".tervane.exe.tervane-old");
  EXPECT_EQ(*added, (SwapPlan::File{"nuova/b.txt", ""}));
}

// The swap takes only the very files the reader wrote: a staged file
// replaced since, or one added, refuses the plan.
TEST_F(SwapPlanTest, AStagedTreeThatChangedIsRefused) {
  for (const char* change : {"replaced", "added", "none"}) {
    SCOPED_TRACE(change);
    stage();
    std::map<std::string, FileIdentity> written;
    for (const char* name : {"tervane.exe", "nuova/b.txt"})
      ASSERT_TRUE(fileIdentityOf(utf8Of(folder_ / kStagingFolder / name), written[name]));
    if (std::string(change) == "replaced") {
      put(folder_ / kStagingFolder / "altro", "another user's release");
      fs::rename(folder_ / kStagingFolder / "altro", folder_ / kStagingFolder / "tervane.exe");
    } else if (std::string(change) == "added") {
      put(folder_ / kStagingFolder / "nuova" / "c.txt", "added");
    }
    const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0", &written);
    if (std::string(change) == "none") {
      EXPECT_TRUE(plan) << plan.reason();
    } else {
      ASSERT_FALSE(plan);
      EXPECT_EQ(plan.kind(), ProblemKind::Refused);
      EXPECT_EQ(plan.reason().rfind(texts::kStagedChanged, 0), 0u) << plan.reason();
    }
  }
}

// A staged file where a folder is installed, or the reverse, cannot be
// swapped by renames: the plan says which path.
TEST_F(SwapPlanTest, AFileInPlaceOfAFolderIsNotPlanned) {
  for (const bool fileInstalled : {true, false}) {
    SCOPED_TRACE(fileInstalled ? "a file where a folder is staged" : "a folder where a file is");
    stage();
    if (fileInstalled)
      put(folder_ / "nuova", "a file");
    else if (fs::remove(folder_ / "tervane.exe"))
      put(folder_ / "tervane.exe" / "x", "a folder");
    const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0");
    ASSERT_FALSE(plan);
    const std::string expected = fileInstalled
                                     ? std::string("nuova") + texts::kInstalledNotAFolder
                                     : std::string("tervane.exe") + texts::kInstalledNotAFile;
    EXPECT_EQ(plan.reason(), expected);
  }
}

// Backups of earlier swaps that could not be removed (on Windows: the
// running program) keep their names; the next swap takes a free one.
TEST_F(SwapPlanTest, ALeftoverBackupIsNeverWrittenOver) {
  put(folder_ / ".tervane.exe.tervane-old", "older release, still running");
  const Result<SwapPlan> plan = planSwap(installation_, download_, "2.0");
  ASSERT_TRUE(plan) << plan.reason();
  ASSERT_TRUE(swapRelease(installation_, download_, plan.value()));
  EXPECT_EQ(text(".tervane.exe.tervane-old"), "older release, still running");
  EXPECT_EQ(text(".tervane.exe.tervane-old-1"), "old release");
  EXPECT_EQ(text("tervane.exe"), "new release");
}

TEST(BackupName, OnlyTheNamesAPlanGivesAreBackups) {
  const struct {
    const char* path;
    const char* backup;
    bool isBackup;
  } cases[] = {
      {"a/b.dll", "a/.b.dll.tervane-old", true},
      {"a/b.dll", "a/.b.dll.tervane-old-12", true},
      {"a/b.dll", "a/.b.dll.tervane-old-", false},
      {"a/b.dll", "a/.b.dll.tervane-old-1x", false},
      {"a/b.dll", "a/.b.dll.tervane-old-1234567", true},
      {"a/b.dll", "a/.b.dll.tervane-old-12345678", false},
      {"a/b.dll", ".b.dll.tervane-old", false},
      {"a/b.dll", "a/.c.dll.tervane-old", false},
      {"a/b.dll", "a/b.dll", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.path) + " " + row.backup);
    EXPECT_EQ(isBackupOf(row.path, row.backup), row.isBackup);
  }
  // A name too long to take the suffix is backed up as ".tervane-old".
  const std::string longName = "d/" + std::string(250, 'x');
  EXPECT_TRUE(isBackupOf(longName, "d/.tervane-old-3"));
}

}  // namespace
}  // namespace tervane::test
