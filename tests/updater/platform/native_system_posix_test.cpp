/*
 * Checks NativeSystem against the real file system and processes: telling files from folders,
 * making nested folders, failing to change into a missing folder, reporting names, version and its
 * own path, and starting a program through shellOpen. Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "tests/support/temp_dir.h"
#include "updater/platform/native_system.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

class NativeSystemTest : public ::testing::Test {
 protected:
  za::test::TempDir scratch_;
  fs::path folder_ = scratch_.Path();
  NativeSystem system_;
};

TEST_F(NativeSystemTest, FilesAndFoldersAreToldApart) {
  std::ofstream(folder_ / "tervane.exe") << "x";
  EXPECT_TRUE(system_.fileExists((folder_ / "tervane.exe").string()));
  EXPECT_FALSE(system_.fileExists(folder_.string()));
  EXPECT_TRUE(system_.folderExists(folder_.string()));
  EXPECT_FALSE(system_.folderExists((folder_ / "tervane.exe").string()));
  EXPECT_FALSE(system_.fileExists((folder_ / "missing").string()));
}

TEST_F(NativeSystemTest, CreateFolderPathMakesParentsAndAcceptsAnExistingOne) {
  const auto deep = (folder_ / "a" / "b" / "download").string();
  system_.createFolderPath(deep);
  // Called twice to show that an existing path is not an error.
  system_.createFolderPath(deep);
  EXPECT_TRUE(fs::is_directory(deep));
}

TEST_F(NativeSystemTest, SettingAMissingWorkingDirectoryFails) {
  EXPECT_THROW(system_.setWorkingDirectory((folder_ / "missing").string()), std::system_error);
}

TEST_F(NativeSystemTest, NamesAndVersion) {
  // Checks only the name's length, at most 15 characters.
  EXPECT_LE(system_.computerName().size(), 15u);
  EXPECT_FALSE(system_.localUserName().empty());
  EXPECT_EQ(system_.ownFileVersion(), "2.0.3.8");
  // The executable under test is this test program itself.
  EXPECT_EQ(fs::path(system_.ownExecutablePath()).filename(), "updater_os_tests");
}

TEST_F(NativeSystemTest, ShellOpenStartsAnExecutableAndIgnoresAMissingOne) {
  const auto script = folder_ / "tervane.exe";
  const auto marker = folder_ / "started";
  std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  // owner_all makes the script executable for its owner.
  fs::permissions(script, fs::perms::owner_all);

  // A missing target must not throw.
  system_.shellOpen((folder_ / "missing.exe").string());
  system_.shellOpen(script.string());
  // Polls up to 500 times at 10 ms each, five seconds in all, since the script may finish after
  // shellOpen returns.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker));
}

}  // namespace
}  // namespace tervane
