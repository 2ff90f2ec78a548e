/*
 * Turns failures into error boxes that hide one registered secret text. `run` calls a handler and
 * reports any exception it throws. ReportingApplication passes every Qt event delivery through
 * `run`, so an exception from an event handler becomes a box instead of leaving the event loop.
 */
#include "updater/qt/error_report.h"

#include <exception>

#include "updater/qt/message_boxes.h"

namespace tervane {
namespace {

// Shared by setSecret and every later report.
std::string& secretText() {
  static std::string secret;
  return secret;
}

std::string masked(std::string message) {
  const std::string& secret = secretText();
  if (secret.empty()) return message;
  for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at))
    message.replace(at, secret.size(), "********");
  return message;
}

}  // namespace

void ErrorReport::setSecret(std::string secret) { secretText() = std::move(secret); }

void ErrorReport::run(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    report(error.what());
  } catch (...) {
    report("Unknown error");
  }
}

void ErrorReport::report(const std::string& message) {
  showErrorBox(QString::fromStdString(masked(message)));
}

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// When the delivery throws, `handled` stays false and the event counts as unhandled.
bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ErrorReport::run([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace tervane
