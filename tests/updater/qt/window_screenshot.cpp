// Draws the main window as it offers an update and saves it as a PNG:
//   updater_window_screenshot FILE.png
// Run with QT_QPA_PLATFORM=offscreen for the README's picture.
#include <QApplication>
#include <cstdio>

#include "updater/core/texts.h"
#include "updater/qt/flive_window.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  tervane::FliveWindow window;
  window.setText(tervane::Element::p2, std::string(tervane::texts::kStatusPrefix) + "2.0.3.8");
  window.setText(tervane::Element::lbrel, "1.0.0.0");
  window.setText(tervane::Element::lbnewrel, "1.0.0.1");
  window.setVisible(tervane::Element::cerca, false);
  window.setVisible(tervane::Element::scarica, true);
  window.show();
  QApplication::processEvents();
  return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
