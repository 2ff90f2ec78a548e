// The update in the real window on the offscreen platform: the progress
// window of the download, "Cancella", the password dialog and the states the
// window ends in, against the real servers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/recording_system.h"
#include "tests/updater/scratch_database.h"
#include "tests/updater/ui/qt/message_box_recorder.h"
#include "updater/common/texts.h"
#include "updater/platform/update_lock.h"
#include "updater/record/run_log.h"
#include "updater/ui/qt/archive_prompts.h"
#include "updater/ui/qt/busy_animation.h"
#include "updater/ui/qt/download_progress_window.h"
#include "updater/ui/qt/updater_application.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;
using za::test::ReadFileText;

template <typename T>
T* openWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<T*>(w); found && found->isVisible()) return found;
  return nullptr;
}

// What the progress window showed while the transfer ran.
struct ProgressSeen {
  QString caption;
  QString progress;
  QString rate;
  QString time;
  QString cancel;
  Qt::WindowFlags flags;
  bool modal = true;
  int animationFrames = 0;
};

class UpdateWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    database.emplace(*testServer());
    database->addRelease("1.0.1");
    folder_ = scratch_.emplace().Path();
    std::ofstream(folder_ / "tervane.exe") << "tervane 1.0.0.0\n";
    fs::create_directories(folder_ / "web" / "zel" / "release");
    server_.emplace(folder_ / "web");
    settings.database = database->settings();
    settings.fallbackFolder = (folder_ / "fallback").string();
    settings.webHost = "127.0.0.1:" + std::to_string(server_->Port());
  }
  void TearDown() override {
    program_.reset();
    server_.reset();
  }

  // A release packed by Info-ZIP zip; large enough for the slow body to take
  // a while. `zipOptions` may ask for encryption.
  void publish(const std::string& zipOptions = "") {
    const fs::path tree = folder_ / "release";
    fs::create_directories(tree);
    std::ofstream(tree / "tervane.exe") << "tervane 1.0.1\n";
    std::ofstream padding(tree / "dati.bin", std::ios::binary);
    for (int i = 0; i < 60000; ++i) padding << static_cast<char>((i * 7919) >> 3);
    padding.close();
    const std::string archive = (folder_ / "web" / "zel" / "aggiorna.zip").string();
    const std::string command = "cd '" + tree.string() + "' && rm -f '" + archive +
                                "' && zip -q0 " + zipOptions + " '" + archive +
                                "' tervane.exe dati.bin";
    // The reader tries the empty password first; one encryption header in
    // 256 lets it pass the one-byte check, and the item then fails its CRC
    // with nobody to answer. Such an archive is made again.
    const std::string emptyPasswordRefused =
        "python3 -c \"import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist():\n  try: z.read(i, pwd=b'')\n  except RuntimeError: continue\n"
        "  except Exception: pass\n  sys.exit(1)\" '" +
        archive + "'";
    for (int attempt = 0; attempt < 20; ++attempt) {
      ASSERT_EQ(std::system(command.c_str()), 0);
      if (zipOptions.find("-P") == std::string::npos ||
          std::system((emptyPasswordRefused + " 2>/dev/null").c_str()) == 0)
        break;
    }
  }

  // Starts the program, waits for the offer and presses "Scarica
  // aggiornamenti"; returns when its handler has.
  void pressScarica() {
    auto system = std::make_unique<RecordingSystem>();
    system->executablePath = (folder_ / "TervaneUpdater").string();
    system_ = system.get();
    program_ = std::make_unique<UpdaterApplication>(settings, std::move(system));
    program_->start();
    auto* scarica = static_cast<QPushButton*>(program_->window().widget(Element::scarica));
    ASSERT_TRUE(waitUntil([&] { return !scarica->isHidden(); }));
    scarica->click();
  }

  // Watches the progress window while the transfer runs; presses "Cancella"
  // when told to.
  void watchProgress(bool pressCancella) {
    QObject::connect(&poll_, &QTimer::timeout, [this, pressCancella] {
      auto* progress = openWindow<DownloadProgressWindow>();
      if (!progress || progress->progressLine()->text().contains(QStringLiteral(": 0 byte")))
        return;
      seen_ = {progress->windowTitle(),
               progress->progressLine()->text(),
               progress->rateLine()->text(),
               progress->timeLine()->text(),
               progress->cancelButton()->text(),
               progress->windowFlags(),
               progress->isModal(),
               progress->animation()->frame()};
      if (pressCancella) progress->cancelButton()->click();
    });
    poll_.start(30);
  }

  bool closed() { return program_->window().isHidden(); }
  bool windowEnabled() { return program_->window().isEnabled(); }
  QString text(Element e) { return QString::fromStdString(program_->window().text(e)); }
  bool visible(Element e) { return !program_->window().widget(e)->isHidden(); }
  fs::path installed(const char* name) const { return folder_ / name; }

  std::optional<ScratchDatabase> database;
  Settings settings;
  MessageBoxRecorder boxes;
  RecordingSystem* system_ = nullptr;
  std::optional<ProgressSeen> seen_;
  QTimer poll_;
  std::optional<za::test::TempDir> scratch_;
  fs::path folder_;

 private:
  std::optional<za::test::LocalHttpServer> server_;
  std::unique_ptr<UpdaterApplication> program_;
};

TEST_F(UpdateWindow, DownloadsWithItsProgressWindowInstallsAndCloses) {
  publish();
  settings.webHost += "/fault/slow";
  watchProgress(false);
  pressScarica();

  ASSERT_TRUE(seen_.has_value());
  EXPECT_EQ(seen_->caption, "Downloading ... ...");
  EXPECT_TRUE(seen_->progress.startsWith("Avanzamento : ")) << seen_->progress.toStdString();
  EXPECT_TRUE(seen_->progress.contains(" di ")) << seen_->progress.toStdString();
  EXPECT_TRUE(seen_->rate.startsWith(QString::fromUtf8("Velocità di Trasferimento : ")));
  EXPECT_TRUE(seen_->time.startsWith("Rimanente tempo stimato : "));
  EXPECT_TRUE(seen_->time.contains(" minutes ") && seen_->time.endsWith(" sec"));
  EXPECT_EQ(seen_->cancel, "Cancella");
  EXPECT_TRUE(seen_->flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(seen_->flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(seen_->flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(seen_->flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(seen_->modal);
  // The animation ran during the transfer: its timer's events were handled.
  EXPECT_GT(seen_->animationFrames, 0);

  EXPECT_EQ(openWindow<DownloadProgressWindow>(), nullptr);
  EXPECT_EQ(ReadFileText(installed("tervane.exe")), "tervane 1.0.1\n");
  EXPECT_TRUE(visible(Element::effettuato));
  EXPECT_FALSE(visible(Element::installa));
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_TRUE(closed());
  EXPECT_EQ(system_->started, std::vector<std::string>{installed("tervane.exe").string()});
}

// "Cancella" stops the transfer: nothing is installed, the user is told,
// Tervane is started and the window closes.
TEST_F(UpdateWindow, CancellaInstallsNothing) {
  publish();
  settings.webHost += "/fault/slow";
  watchProgress(true);
  pressScarica();

  ASSERT_TRUE(seen_.has_value());
  EXPECT_EQ(ReadFileText(installed("tervane.exe")), "tervane 1.0.0.0\n");
  // Only the run's log and the updaters' lock file are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "download"), {}), 2);
  EXPECT_TRUE(fs::exists(folder_ / "download" / kRunLogFile));
  EXPECT_TRUE(fs::exists(folder_ / "download" / kUpdateLockFile));
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_TRUE(boxes.seen[0].text.contains(QString::fromUtf8(texts::kCancelled)));
  EXPECT_EQ(text(Element::effettuato), QString::fromUtf8(texts::kNonInstallato));
  EXPECT_FALSE(visible(Element::downlhttp));
  EXPECT_TRUE(closed());
  EXPECT_EQ(system_->started, std::vector<std::string>{installed("tervane.exe").string()});
}

// An encrypted release: the reader's password dialog asks once per item,
// and with the password given everything is installed.
TEST_F(UpdateWindow, PasswordDialogAnswersForEncryptedItems) {
  publish("-P parola");
  int asked = 0;
  QObject::connect(&poll_, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<PasswordDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    ++asked;
    EXPECT_EQ(dialog->Entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->Entry()->maxLength(), 255);
    dialog->Entry()->setText(QStringLiteral("parola"));
    dialog->OkButton()->click();
  });
  poll_.start(30);
  pressScarica();

  EXPECT_GE(asked, 1);
  EXPECT_EQ(ReadFileText(installed("tervane.exe")), "tervane 1.0.1\n");
  EXPECT_TRUE(visible(Element::effettuato));
  EXPECT_TRUE(closed());
}

// A damaged item answered with "Ignore": the release is not installed, and
// the window says so and names the item before it closes.
TEST_F(UpdateWindow, DamagedItemIgnoredInstallsNothing) {
  publish();
  // Damage the stored data of dati.bin (its CRC-32 no longer fits).
  const fs::path archive = folder_ / "web" / "zel" / "aggiorna.zip";
  std::string bytes = ReadFileText(archive);
  const auto at = bytes.find("dati.bin") + 40;
  bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
  std::ofstream(archive, std::ios::binary) << bytes;
  QObject::connect(&poll_, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && box->isVisible() && box->button(QMessageBox::Ignore))
      box->button(QMessageBox::Ignore)->click();
  });
  poll_.start(10);
  pressScarica();

  EXPECT_EQ(text(Element::effettuato), QString::fromUtf8(texts::kNonInstallato));
  EXPECT_TRUE(visible(Element::effettuato));
  EXPECT_FALSE(visible(Element::installa));
  EXPECT_FALSE(visible(Element::downlhttp));
  ASSERT_FALSE(boxes.seen.empty());
  EXPECT_TRUE(boxes.seen.back().text.contains("dati.bin: "))
      << boxes.seen.back().text.toStdString();
  EXPECT_EQ(boxes.seen.back().format, Qt::PlainText);  // item names are never markup
  EXPECT_EQ(ReadFileText(installed("tervane.exe")), "tervane 1.0.0.0\n");
  EXPECT_EQ(system_->started, std::vector<std::string>{installed("tervane.exe").string()});
  EXPECT_TRUE(closed());
}

}  // namespace
}  // namespace tervane::test
