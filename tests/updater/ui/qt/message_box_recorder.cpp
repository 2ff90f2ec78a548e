/*
 * A 20 ms timer checks the active modal widget whenever events are handled, that is inside a box's
 * own event loop or in waitUntil. For a visible QMessageBox, it appends the caption, text, icon,
 * button count and text format to seen. It then clicks the box's OK button if there is one, which
 * ends the box's loop. A box without OK stays up and is recorded again on every tick.
 */
#include "tests/updater/ui/qt/message_box_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tervane::test {

MessageBoxRecorder::MessageBoxRecorder() {
  poll_.setInterval(20);
  connect(&poll_, &QTimer::timeout, this, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen.push_back({box->windowTitle(), box->text(), box->icon(),
                    static_cast<int>(box->buttons().size()), box->textFormat()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
  });
  poll_.start();
}

// The last call to done() lets a condition met right at the deadline still count.
bool waitUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < seconds * 1000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return done();
}

void handleEventsFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  // The limit in seconds is rounded up with a margin, so the clock check ends the wait rather than
  // the limit. For example, 1500 ms gives 3 s.
  waitUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds / 1000 + 2);
}

}  // namespace tervane::test
