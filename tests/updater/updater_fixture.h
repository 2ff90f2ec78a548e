#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "tests/support/temp_dir.h"
#include "tests/updater/recording_system.h"
#include "tests/updater/scratch_database.h"
#include "tests/updater/simulated_window.h"
#include "updater/db/mariadb_database.h"
#include "updater/flow/flive.h"
#include "updater/net/web_copy_transfer.h"

namespace tervane::test {

// The updater's logic on a simulated window, a real server (a scratch
// database of its own), the real download component and a throwaway folder where it is installed
// beside Tervane. The working directory is restored afterwards.
class UpdaterFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the updater; call after changing `settings` or the folders.
  Tflive& updater();
  // Ends the run: the next updater() builds a new one.
  void resetUpdater();
  // Window creation and the first activation, as the program starts.
  void start();
  // Rows of `ultimaversione` stamped by a check.
  int stampedRows();
  int logRows();

  std::optional<ScratchDatabase> database;
  std::filesystem::path folder;     // a fresh folder for this test
  std::filesystem::path appFolder;  // where the updater lives
  Settings settings;
  SimulatedWindow window;
  WebCopyTransfer transfer;
  RecordingSystem system;

 private:
  std::optional<za::test::TempDir> scratch_;  // holds `folder`
  std::filesystem::path previousWorkingDirectory_;
  std::unique_ptr<MariaDbDatabase> connection_;
  std::unique_ptr<Tflive> updater_;
};

}  // namespace tervane::test
