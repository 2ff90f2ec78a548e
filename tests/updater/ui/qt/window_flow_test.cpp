// The program as a user starts it: the real window on the offscreen
// platform, a real server, message boxes answered as a user would.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/temp_dir.h"
#include "tests/updater/recording_system.h"
#include "tests/updater/scratch_database.h"
#include "tests/updater/tcp_relay.h"
#include "tests/updater/ui/qt/message_box_recorder.h"
#include "updater/common/texts.h"
#include "updater/platform/update_lock.h"
#include "updater/ui/qt/updater_application.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

class WindowFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    database.emplace(*testServer());
    folder_ = scratch_.emplace().Path();
    // The presence of tervane.exe is what counts as an installation; the not-installed test
    // deletes it before start() to reach the notice panel.
    std::ofstream(folder_ / "tervane.exe") << "tervane";
    settings.database = database->settings();
    settings.fallbackFolder = (folder_ / "fallback").string();
  }
  // Destroys the application in TearDown, while the database, the scratch folder and the box
  // recorder it used still exist.
  void TearDown() override { program_.reset(); }

  UpdaterApplication& start() {
    auto system = std::make_unique<RecordingSystem>();
    // The updater looks for the installation beside its own executable: the tests expect Tervane
    // started from folder_ and the lock taken under folder_/download.
    system->executablePath = (folder_ / "TervaneUpdater").string();
    // Ownership moves into the application, so this pointer is valid only until TearDown resets
    // program_.
    system_ = system.get();
    program_ = std::make_unique<UpdaterApplication>(settings, std::move(system));
    shown = program_->start();
    return *program_;
  }
  // Hidden also covers a window that was never shown, as when another updater holds the lock.
  bool closed() { return program_->window().isHidden(); }
  QString text(Element e) { return QString::fromStdString(program_->window().text(e)); }

  std::optional<ScratchDatabase> database;
  Settings settings;
  MessageBoxRecorder boxes;
  bool shown = false;  // what starting the program answered
  RecordingSystem* system_ = nullptr;
  std::optional<za::test::TempDir> scratch_;
  fs::path folder_;

 private:
  std::unique_ptr<UpdaterApplication> program_;
};

TEST_F(WindowFlow, UpToDateShowsTheMessageStartsTervaneAndCloses) {
  database->addRelease("1.0.0.0");
  start();
  ASSERT_TRUE(waitUntil([&] { return closed(); }));

  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].caption, "TervaneUpdater1");
  EXPECT_EQ(boxes.seen[0].text, QString::fromUtf8(texts::kUpToDate));
  EXPECT_EQ(boxes.seen[0].buttons, 1);
  EXPECT_EQ(text(Element::lbnewrel), "1.0.0.0");
  EXPECT_EQ(text(Element::p2), "Olvek -  TervaneUpdater1 rel.  2.0.3.8");
  EXPECT_EQ(system_->started, std::vector<std::string>{(folder_ / "tervane.exe").string()});
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "1");
}

TEST_F(WindowFlow, NewerReleaseOffersTheDownload) {
  database->addRelease("1.0.1");
  auto& program = start();
  QWidget* scarica = program.window().widget(Element::scarica);
  ASSERT_TRUE(waitUntil([&] { return !scarica->isHidden(); }));

  EXPECT_TRUE(scarica->isEnabled());
  EXPECT_TRUE(program.window().widget(Element::cerca)->isHidden());
  EXPECT_EQ(text(Element::lbnewrel), "1.0.1");
  EXPECT_EQ(text(Element::lbrel), "1.0.0.0");
  // The release label is right-aligned: whatever its text, its right edge stays at x 369, the same
  // edge the layout test checks.
  EXPECT_EQ(program.window().widget(Element::lbnewrel)->geometry().right() + 1, 369);
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_FALSE(closed());
}

// Another updater works on the installation: a message box says so, the
// window never shows, and neither Tervane nor the database is touched.
TEST_F(WindowFlow, AnotherUpdaterRunningIsToldInAMessageBox) {
  database->addRelease("1.0.1");
  fs::create_directories(folder_ / "download");
  // Holding the update lock on the download folder stands in for a second updater; start() must
  // then refuse without showing the window.
  const auto other = UpdateLock::take((folder_ / "download").string());
  ASSERT_TRUE(other);
  start();
  EXPECT_FALSE(shown);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, QString::fromUtf8(texts::kAlreadyRunning));
  EXPECT_TRUE(closed());
  EXPECT_TRUE(system_->started.empty());
  EXPECT_TRUE(system_->ended.empty());
  EXPECT_EQ(database->value("SELECT COUNT(*) FROM newversiontest"), "0");
}

TEST_F(WindowFlow, NoRowShowsItsMessageAndCloses) {
  start();
  ASSERT_TRUE(waitUntil([&] { return closed(); }));
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].caption, "TervaneUpdater1");
  EXPECT_EQ(boxes.seen[0].text, "record non trovato");
  EXPECT_TRUE(system_->started.empty());
}

TEST_F(WindowFlow, ServerDownIsReportedThenCercaFindsTheReleaseOnceItIsBack) {
  database->addRelease("1.0.1");
  TcpRelay relay(settings.database.host, settings.database.port);
  settings.database.host = "127.0.0.1";
  // The relay points at the real server but drops every connection until Open(), so the program
  // sees the database as down and then back.
  settings.database.port = relay.Port();  // dropping every connection for now
  auto& program = start();
  // One report at creation; the check 500 ms after activation fails the
  // same way and is not reported twice. Dismissing the box neither
  // re-activates the window nor repeats the check.
  ASSERT_TRUE(waitUntil([&] { return boxes.seen.size() >= 1; }));
  // Runs events well past the check 500 ms after activation, so a second report would have been
  // recorded by now.
  handleEventsFor(1200);

  ASSERT_EQ(boxes.seen.size(), 1u);
  for (const auto& box : boxes.seen) {
    EXPECT_EQ(box.caption, "TervaneUpdater1");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(texts::kDatabaseFailed) + "\n" +
                                    QString::fromUtf8(texts::kDetail)))
        << box.text.toStdString();
    // The error detail is shown to the user, so it must never contain the database password.
    EXPECT_FALSE(box.text.contains(QString::fromStdString(settings.database.password)));
  }
  EXPECT_FALSE(closed());
  EXPECT_EQ(text(Element::lbrel), "1.0.0.0");
  EXPECT_FALSE(program.window().widget(Element::cerca)->isHidden());
  EXPECT_FALSE(program.window().timerRunning(Timer::Timer2));
  EXPECT_TRUE(text(Element::p2).endsWith(QString::fromUtf8(texts::kStatusNoDatabase)));

  // Once the relay passes connections, a click on cerca repeats the check by hand; it finds 1.0.1
  // without raising another box.
  relay.Open();
  static_cast<QPushButton*>(program.window().widget(Element::cerca))->click();
  QWidget* scarica = program.window().widget(Element::scarica);
  ASSERT_TRUE(waitUntil([&] { return !scarica->isHidden(); }))
      << boxes.seen.back().text.toStdString();
  EXPECT_EQ(text(Element::lbnewrel), "1.0.1");
  EXPECT_EQ(boxes.seen.size(), 1u);
  EXPECT_FALSE(text(Element::p2).endsWith(QString::fromUtf8(texts::kStatusNoDatabase)));
}

// With tervane.exe gone the notice panel covers the window at 8,4 393x265; AdvGlowButton1,
// labelled Chiudi, hides it.
TEST_F(WindowFlow, NotInstalledShowsTheNoticeAndChiudiHidesIt) {
  fs::remove(folder_ / "tervane.exe");
  auto& program = start();
  QWidget* pn = program.window().widget(Element::pn);
  EXPECT_FALSE(pn->isHidden());
  EXPECT_EQ(pn->geometry(), QRect(8, 4, 393, 265));
  static_cast<QPushButton*>(program.window().widget(Element::AdvGlowButton1))->click();
  EXPECT_TRUE(pn->isHidden());
}

}  // namespace
}  // namespace tervane::test
