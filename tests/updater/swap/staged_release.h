#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "updater/platform/paths.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {

inline void put(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An installed release (tervane.exe and a file the new release leaves
// alone) and a staged one (a new tervane.exe and a file in a new folder),
// in a folder whose name is not ASCII.
class StagedRelease : public ::testing::Test {
 protected:
  void SetUp() override { stage(); }

  // Starts again from the installed and the staged release.
  void stage() {
    std::filesystem::remove_all(folder_);
    put(folder_ / "tervane.exe", "old release");
    put(folder_ / "dati.txt", "kept");
    put(folder_ / kStagingFolder / "tervane.exe", "new release");
    put(folder_ / kStagingFolder / "nuova" / "b.txt", "new b");
  }

  std::string text(const std::string& name) const { return za::test::ReadFileText(folder_ / name); }

  za::test::TempDir scratch_;
  const std::filesystem::path folder_ = scratch_.Path() / pathFromUtf8("installazione \xC3\xA8");
  const std::string installation_ = utf8Of(folder_) + kPathSeparator;
  const std::string download_ = installation_ + kDownloadFolder;
};

}  // namespace tervane::test
