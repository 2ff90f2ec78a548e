#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace tervane {

// The application-wide error report: an exception that leaves an event
// handler is shown in an error box (what happened, in Italian, then the
// error's own message as the detail) and the event loop goes on. `secret`
// (the database password) is masked should it ever appear in a message.
class ErrorReport {
 public:
  static void setSecret(std::string secret);
  // Runs `handler`, reporting what escapes it.
  static void run(const std::function<void()>& handler);
  static void report(const std::string& message);
};

// The application object, reporting exceptions that escape any event.
class ReportingApplication : public QApplication {
 public:
  ReportingApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tervane
