// Qt's messages held while the display opens: a fatal one ends the program with a notice.
#include "updater/ui/qt/display_start.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "updater/app/command_line.h"
#include "updater/common/printable_text.h"
#include "updater/common/texts.h"

namespace tervane {
namespace {

struct HeldMessage {
  QtMsgType type;
  QString text;
};

std::vector<HeldMessage>& heldMessages() {
  static std::vector<HeldMessage> held;
  return held;
}

// Qt's own words follow the notice as its detail.
void holdStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  heldMessages().push_back({type, text});
  if (type != QtFatalMsg) return;
  std::string notice = std::string(texts::kNoDisplay) + "\n" + texts::kDetail;
  for (const HeldMessage& message : heldMessages())
    notice += escapedControlsByLine(message.text.toStdString()) + "\n";
  std::fputs(notice.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(kNoDisplayError);
}

}  // namespace

DisplayStart::DisplayStart() : previous_(qInstallMessageHandler(holdStartMessage)) {}

DisplayStart::~DisplayStart() {
  qInstallMessageHandler(previous_);
  for (const HeldMessage& message : heldMessages())
    qt_message_output(message.type, QMessageLogContext(), message.text);
  heldMessages().clear();
}

}  // namespace tervane
