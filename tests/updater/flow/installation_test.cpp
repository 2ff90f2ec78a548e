// Window creation and activation: where Tervane is found, and the state the
// window is left in.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/updater/updater_fixture.h"
#include "updater/common/texts.h"
#include "updater/record/run_log.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using Installation = UpdaterFixture;

TEST_F(Installation, BesideTheUpdater) {
  start();
  const UpdaterState& state = updater().state();
  EXPECT_EQ(state.cartellainst, appFolder.string() + "/");
  EXPECT_EQ(state.fileprogramma, (appFolder / "tervane.exe").string());
  EXPECT_TRUE(fs::is_directory(appFolder / "download"));
  EXPECT_FALSE(window.visible(Element::pn));
}

// Once tervane.exe is gone from appFolder, an existing fallback folder wins even without Tervane
// in it; canonical keeps the working-directory comparison independent of how the scratch path is
// spelled.
TEST_F(Installation, InTheFallbackFolderEvenWithoutTervaneThere) {
  fs::remove(appFolder / "tervane.exe");
  fs::create_directories(folder / "fallback");
  start();
  const UpdaterState& state = updater().state();
  EXPECT_EQ(state.cartellainst, (folder / "fallback").string() + "/");
  EXPECT_EQ(state.fileprogramma, (folder / "fallback" / "tervane.exe").string());
  EXPECT_EQ(fs::current_path(), fs::canonical(folder / "fallback"));
  EXPECT_TRUE(fs::is_directory(folder / "fallback" / "download"));
  EXPECT_FALSE(window.visible(Element::pn));
}

// Its start is asked for all the same, but the log does not say Tervane
// started.
TEST_F(Installation, AMissingTervaneIsNotLoggedAsStarted) {
  fs::remove(appFolder / "tervane.exe");
  fs::create_directories(folder / "fallback");
  database->addRelease("1.0.0.0");
  start();
  updater().Timer2Timer();
  const std::string program = (folder / "fallback" / "tervane.exe").string();
  // The start is recorded although the file does not exist.
  EXPECT_EQ(system.started, std::vector<std::string>{program});
  // With the fallback chosen, the run log lives in the fallback's download folder, not
  // appFolder's.
  const std::string log = za::test::ReadFileText(folder / "fallback" / "download" / kRunLogFile);
  EXPECT_NE(log.find(texts::kLogNotStarted + program + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(texts::kLogStarted), std::string::npos) << log;
}

// No Tervane beside the updater and no fallback folder: the notice shows, cartellainst stays
// appFolder, and no download folder is created there.
TEST_F(Installation, NowhereShowsTheNoticeAndStillChecks) {
  fs::remove(appFolder / "tervane.exe");
  database->addRelease("1.0.0.0");
  start();
  EXPECT_TRUE(window.visible(Element::pn));
  EXPECT_EQ(updater().state().cartellainst, appFolder.string() + "/");
  EXPECT_FALSE(fs::exists(appFolder / "download"));

  updater().Timer2Timer();  // the missing Tervane is "started" all the same
  EXPECT_EQ(system.started, std::vector<std::string>{(appFolder / "tervane.exe").string()});
  EXPECT_TRUE(window.closed);
}

TEST_F(Installation, ChiudiHidesTheNoticeAndEnds) {
  fs::remove(appFolder / "tervane.exe");
  start();
  // This button hides the notice and ends the updater.
  updater().AdvGlowButton1Click();
  EXPECT_FALSE(window.visible(Element::pn));
  EXPECT_TRUE(window.ended);
}

TEST_F(Installation, CreationAndActivationSetTheState) {
  // A host with a port is kept verbatim in percorsoweb, after a leading "/" and before "/zel".
  settings.webHost = "updates.example:8080";
  updater().FormCreate();
  EXPECT_EQ(window.text(Element::lbrel), texts::kReleaseCaption);
  // Creation leaves Timer2 stopped; only FormActivate starts it, which is what leads to
  // Timer2Timer's check.
  EXPECT_FALSE(window.running.count(Timer::Timer2));
  EXPECT_TRUE(window.checked(Element::RBHTTP));
  EXPECT_EQ(window.panel.left, 8);
  EXPECT_EQ(window.panel.top, 4);
  EXPECT_EQ(window.panel.width, 393);
  EXPECT_EQ(window.panel.height, 265);

  const UpdaterState& state = updater().state();
  // The "zel" codes match the "/zel/" segment under which files are published on the fake server.
  EXPECT_EQ(state.codcliente, "zel");
  EXPECT_EQ(state.codprocedura, "zel");
  EXPECT_EQ(state.codprogramma, "tervane");
  EXPECT_EQ(state.relattuale, "1.0.0.0");
  EXPECT_EQ(state.percorsoweb, "/updates.example:8080/zel");

  updater().FormActivate();
  EXPECT_EQ(window.text(Element::p2), "Olvek -  TervaneUpdater1 rel.  2.0.3.8");
  // Activation replaces the caption set at creation with relattuale.
  EXPECT_EQ(window.text(Element::lbrel), "1.0.0.0");
  EXPECT_TRUE(window.running.count(Timer::Timer2));
}

}  // namespace
}  // namespace tervane::test
