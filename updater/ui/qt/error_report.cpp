// Errors that leave a handler or an event, explained in an error box, the secret masked.
#include "updater/ui/qt/error_report.h"

#include <exception>
#include <stdexcept>

#include "updater/common/error_explanation.h"
#include "updater/ui/qt/message_boxes.h"

namespace tervane {
namespace {

std::string& secretText() {
  // A function-local static shared by every report; it stays empty until setSecret is called.
  static std::string secret;
  return secret;
}

}  // namespace

void ErrorReport::setSecret(std::string secret) { secretText() = std::move(secret); }

// Nothing is rethrown: a std::exception is explained with its own message, any other throw as
// "Unknown error", and the caller goes on.
void ErrorReport::run(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    report(explainedError(error, secretText()));
  } catch (...) {
    report(explainedError(std::runtime_error("Unknown error"), secretText()));
  }
}

void ErrorReport::report(const std::string& message) {
  showErrorBox(QString::fromStdString(message));
}

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  // When dispatch throws, handled stays false and the event counts as not handled.
  ErrorReport::run([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace tervane
