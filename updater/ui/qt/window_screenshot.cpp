// Draws the updater in one of its states on the display it runs on and
// saves the part of the screen its windows cover as a PNG:
//   updater_window_screenshot offered|downloading|refused FILE.png
// scripts/screenshots runs it under a real X server for the README.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "updater/common/texts.h"
#include "updater/flow/update_messages.h"
#include "updater/ui/qt/download_progress_window.h"
#include "updater/ui/qt/flive_window.h"
#include "updater/ui/qt/window_font.h"

namespace tervane {
namespace {

// Pixels of screen kept around the windows, and the wait that lets them paint before the grab.
constexpr int kMargin = 12;
constexpr int kSettleMs = 400;

// The screen under every visible window of the program, with a margin.
QPixmap screenOfTheProgram() {
  // Unites the frames of the visible top-level windows, grows the union by the margin and clips it
  // to the primary screen before grabbing that area.
  QRect covered;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) covered |= w->frameGeometry();
  QScreen* screen = QApplication::primaryScreen();
  covered = covered.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen->geometry();
  return screen->grabWindow(0, covered.x(), covered.y(), covered.width(), covered.height());
}

// Fixed versions that put the window in the state where an update is offered.
void offerUpdate(FliveWindow& window) {
  window.setText(Element::p2, std::string(texts::kStatusPrefix) + "2.0.3.8");
  window.setText(Element::lbrel, "1.0.0.0");
  window.setText(Element::lbnewrel, "1.0.1");
  window.setVisible(Element::cerca, false);
  window.setVisible(Element::scarica, true);
}

// Downloading: the button is disabled, the warning shown and the whole window disabled.
void startDownload(FliveWindow& window) {
  window.setEnabled(Element::scarica, false);
  window.setVisible(Element::downlhttp, true);
  window.setWindowEnabled(false);
}

std::string refusal() {
  return refusedReleaseMessage(std::string(texts::kOverlappingItems) +
                               "dati/listino.dat, dati/clienti.dat");
}

}  // namespace
}  // namespace tervane

int main(int argc, char** argv) {
  using namespace tervane;
  // The first argument has to be one of the three states, else the usage goes to stderr with
  // status 2.
  const char* states[] = {"offered", "downloading", "refused"};
  if (argc != 3 || !std::count_if(std::begin(states), std::end(states),
                                  [&](const char* s) { return std::strcmp(s, argv[1]) == 0; })) {
    std::fprintf(stderr, "usage: %s offered|downloading|refused FILE.png\n", argv[0]);
    return 2;
  }
  const std::string state = argv[1];
  const QString file = QString::fromLocal8Bit(argv[2]);
  QApplication application(argc, argv);
  QApplication::setFont(windowFont());
  FliveWindow window;
  // Every state starts from the offered update; the other two add the download's start.
  offerUpdate(window);
  window.show();

  DownloadProgressWindow progress;
  if (state != "offered") startDownload(window);
  if (state == "downloading") {
    progress.TransferStarted();
    // 6 MiB of 20 MiB received at 1.5e6 bytes per second.
    progress.TransferProgress(6 << 20, 20 << 20, 1.5e6);
  }
  // Refused: the download warning gives way to the "effettuato" line carrying kNonInstallato.
  if (state == "refused") {
    window.setVisible(Element::downlhttp, false);
    window.setText(Element::effettuato, texts::kNonInstallato);
    window.setVisible(Element::effettuato, true);
  }

  bool saved = false;
  // The timer saves the grab, closes any active modal widget so a box opened by showMessage ends,
  // and exits the loop; for "refused" no exec() is called here.
  QTimer::singleShot(kSettleMs, [&] {
    saved = screenOfTheProgram().save(file);
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QApplication::exit(0);
  });
  if (state == "refused")
    window.showMessage(refusal());
  else
    QApplication::exec();
  // 0 only when the PNG was saved.
  return saved ? 0 : 1;
}
