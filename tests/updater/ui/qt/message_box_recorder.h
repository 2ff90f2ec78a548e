#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace tervane::test {

// Dismisses every message box that comes up, as a user pressing OK would,
// and records what it showed.
class MessageBoxRecorder : public QObject {
 public:
  struct Seen {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    int buttons;
    Qt::TextFormat format;
  };

  MessageBoxRecorder();
  std::vector<Seen> seen;

 private:
  QTimer poll_;
};

// Handles events until `done` holds or `seconds` have passed; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int seconds = 10);

// Handles events for `milliseconds`.
void handleEventsFor(int milliseconds);

}  // namespace tervane::test
