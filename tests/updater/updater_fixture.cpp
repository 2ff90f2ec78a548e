/*
 * Prepares each updater test with a scratch database on the test server, a fresh folder whose app
 * subfolder holds a small tervane.exe beside the updater's executable path, and settings pointing
 * at that database and a fallback folder; the updater and its database connection are built only
 * on first use and are dropped before the working directory is restored.
 */
#include "tests/updater/updater_fixture.h"

#include <unistd.h>

#include <fstream>

namespace tervane::test {

void UpdaterFixture::SetUp() {
  REQUIRE_TEST_SERVER();
  database.emplace(*testServer());
  previousWorkingDirectory_ = std::filesystem::current_path();
  folder = scratch_.emplace().Path();
  appFolder = folder / "app";
  std::filesystem::create_directories(appFolder);
  std::ofstream(appFolder / "tervane.exe") << "tervane";
  system.executablePath = (appFolder / "TervaneUpdater").string();
  settings.database = database->settings();
  settings.fallbackFolder = (folder / "fallback").string();
}

void UpdaterFixture::TearDown() {
  // The updater is released before the connection it was built on, and both before the working
  // directory is put back.
  updater_.reset();
  connection_.reset();
  if (!previousWorkingDirectory_.empty()) std::filesystem::current_path(previousWorkingDirectory_);
}

Tflive& UpdaterFixture::updater() {
  if (!updater_) {
    // The connection reads settings.database at this moment, so settings changed after SetUp but
    // before the first call take effect.
    connection_ = std::make_unique<MariaDbDatabase>(settings.database);
    updater_ = std::make_unique<Tflive>(window, *connection_, transfer, system, settings);
  }
  return *updater_;
}

void UpdaterFixture::resetUpdater() {
  updater_.reset();
  connection_.reset();
}

void UpdaterFixture::start() {
  updater().FormCreate();
  updater().FormActivate();
}

int UpdaterFixture::stampedRows() {
  return std::stoi(
      database->value("SELECT COUNT(*) FROM ultimaversione WHERE controllato IS NOT NULL"));
}

int UpdaterFixture::logRows() {
  return std::stoi(database->value("SELECT COUNT(*) FROM newversiontest"));
}

}  // namespace tervane::test
