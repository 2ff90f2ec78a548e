#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_transfer.h"
#include "tests/support/fake_update_database.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/e2e/installation_folder.h"
#include "tests/updater/recording_system.h"
#include "tests/updater/simulated_window.h"
#include "updater/flow/flive.h"

namespace tervane::test {

// The updater's logic on a simulated window with the database and the web
// server in memory, installed beside Tervane (release 1.0.0.0, with
// doc/novita.txt) in a throwaway folder; the release row offers 1.0.1. The
// working directory is restored afterwards.
class FakeServersFixture : public ::testing::Test {
 public:
  // Serves `bytes` where the updater looks for `name` ("aggiorna.zip", the
  // manifest or its signature).
  void publish(const std::string& name, std::string bytes,
               FakeTransfer::Fault fault = FakeTransfer::Fault::None);

 protected:
  void SetUp() override;
  void TearDown() override;

  Tflive& updater();
  void resetUpdater();
  // The check offers the release, then "Scarica aggiornamenti" is pressed.
  void runUpdate();
  // The installation apart from its "download" folder.
  FolderState installationState() const;
  // The lines of the run's log without their times.
  std::vector<std::string> logLines() const;
  // Nothing was installed: the user was told why, Tervane was started unless
  // it still runs (it was never ended), the window closed, nothing of the
  // swap left, and the log ends with the outcome and the start.
  void expectUnchanged(const FolderState& before, UpdateOutcome outcome, const std::string& reason,
                       bool tervaneRunning = false);

  std::filesystem::path folder;     // a fresh folder for this test
  std::filesystem::path appFolder;  // where the updater lives
  Settings settings;
  SimulatedWindow window;
  FakeUpdateDatabase database;
  FakeTransfer transfer;
  RecordingSystem system;

 private:
  std::unique_ptr<za::test::TempDir> scratch_;
  std::filesystem::path previousWorkingDirectory_;
  std::unique_ptr<Tflive> updater_;
};

// A release: Tervane's executable and a file in a folder, deflated.
std::string releaseArchive(const std::string& release = "1.0.1");

}  // namespace tervane::test
