// The updater's Windows operations, and the swap of an installation whose
// program is running.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "tests/support/temp_dir.h"
#include "tests/updater/platform/stand_in_win32.h"
#include "updater/platform/native_system.h"
#include "updater/platform/paths.h"
#include "updater/platform/process_list.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/release_swap.h"
#include "updater/swap/swap_leftovers.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::ReadFileText;

class NativeSystemTest : public ::testing::Test {
 protected:
  za::test::TempDir scratch_;
  // Not ASCII: every path crosses the boundary as UTF-8 and UTF-16.
  const fs::path folder_ = scratch_.Path() / pathFromUtf8("cartella \xC3\xA0\xE2\x82\xAC");
  const std::string folderName_ = utf8Of(folder_);
  NativeSystem system_;
};

TEST_F(NativeSystemTest, FilesAndFoldersAreToldApart) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "tervane.exe") << "x";
  const std::string file = folderName_ + "\\tervane.exe";
  EXPECT_TRUE(system_.fileExists(file));
  EXPECT_TRUE(system_.fileExists(folderName_ + "/tervane.exe"));
  EXPECT_FALSE(system_.fileExists(folderName_));
  EXPECT_TRUE(system_.folderExists(folderName_));
  EXPECT_FALSE(system_.folderExists(file));
  EXPECT_FALSE(system_.fileExists(folderName_ + "\\missing"));
}

TEST_F(NativeSystemTest, FoldersAreMadeAndEntered) {
  const std::string deep = folderName_ + "\\a\\b\\download";
  system_.createFolderPath(deep);
  system_.createFolderPath(deep);
  EXPECT_TRUE(fs::is_directory(folder_ / "a" / "b" / "download"));

  const std::string before = system_.workingDirectory();
  system_.setWorkingDirectory(deep);
  EXPECT_EQ(fs::canonical(pathFromUtf8(system_.workingDirectory())),
            fs::canonical(folder_ / "a" / "b" / "download"));
  system_.setWorkingDirectory(before);
  EXPECT_THROW(system_.setWorkingDirectory(folderName_ + "\\missing"), std::system_error);
}

// The test program carries a version resource of its own (2.0.3.8).
TEST_F(NativeSystemTest, NamesPathAndVersion) {
  const std::string own = system_.ownExecutablePath();
  EXPECT_EQ(fileNameOf(own), "updater_os_tests.exe");
  EXPECT_TRUE(system_.fileExists(own));
  EXPECT_EQ(system_.ownFileVersion(), "2.0.3.8");
  // Any program's, as Tervane's is read: none for a file without a resource.
  EXPECT_EQ(system_.fileVersion(own), "2.0.3.8");
  EXPECT_EQ(system_.fileVersion(own + ".nessuno"), "");
  EXPECT_FALSE(system_.localUserName().empty());
  EXPECT_FALSE(system_.computerName().empty());
  EXPECT_LE(system_.computerName().size(), 15u);
}

TEST_F(NativeSystemTest, LocalTimeIsTheClocks) {
  const LocalDateTime now = system_.localDateTime();
  SYSTEMTIME clock;
  GetLocalTime(&clock);
  EXPECT_EQ(now.year, clock.wYear);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
}

TEST_F(NativeSystemTest, ShellOpenStartsTheProgramAndIgnoresAMissingOne) {
  fs::create_directories(folder_);
  fs::copy_file(StandInProgram(), folder_ / "shell_stand_in.exe");
  system_.shellOpen(folderName_ + "\\missing.exe");
  system_.shellOpen(folderName_ + "\\shell_stand_in.exe");
  bool running = false;
  for (int i = 0; i < 500 && !running; ++i) {
    for (const ProcessEntry& process : ListProcesses())
      running = running || process.imageName == "shell_stand_in.exe";
    if (!running) Sleep(10);
  }
  EXPECT_TRUE(running);
  EndProcessesNamed("SHELL_STAND_IN.EXE");
}

// A running program cannot be written over or removed on Windows, but it
// can be renamed: the swap puts the new release in place all the same, and
// its backup, the running image, stays until it can go: the next start
// after the program ended removes it.
TEST_F(NativeSystemTest, TheSwapReplacesARunningProgram) {
  const std::string installation = folderName_ + "\\";
  fs::create_directories(folder_ / kStagingFolder);
  std::optional<RunningStandIn> tervane;
  tervane.emplace(folder_, "tervane.exe");
  ASSERT_TRUE(tervane->started());
  const std::string image = ReadFileText(folder_ / "tervane.exe");
  std::ofstream(folder_ / kStagingFolder / "tervane.exe", std::ios::binary) << "new release";

  const Result<SwapPlan> plan = planSwap(installation, installation + kDownloadFolder, "2.0");
  ASSERT_TRUE(plan) << plan.reason();
  const Status swapped = swapRelease(installation, installation + kDownloadFolder, plan.value());
  ASSERT_TRUE(swapped) << swapped.reason();
  EXPECT_EQ(ReadFileText(folder_ / "tervane.exe"), "new release");
  EXPECT_EQ(ReadFileText(folder_ / ".tervane.exe.tervane-old"), image);
  removeSwapLeftovers(installation, installation + kDownloadFolder, plan.value());
  EXPECT_FALSE(swapPending(installation + kDownloadFolder));
  EXPECT_FALSE(tervane->endsWithin(0)) << "the swap ended the running program";

  // The backup stays while the program runs, and goes at the first start
  // after it ended.
  ASSERT_TRUE(finishInterruptedSwap(installation));
  EXPECT_TRUE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  tervane.reset();
  ASSERT_TRUE(finishInterruptedSwap(installation));
  EXPECT_FALSE(fs::exists(folder_ / ".tervane.exe.tervane-old"));
  EXPECT_FALSE(fs::exists(folder_ / kDownloadFolder / kHeldBackupsName));
}

}  // namespace
}  // namespace tervane::test
