// The updater's message and error boxes: plain text, above the main window, modal to the
// application.
#include "updater/ui/qt/message_boxes.h"

#include <QMessageBox>

#include "updater/common/texts.h"
#include "updater/ui/qt/dialog_owner.h"

namespace tervane {
namespace {

void showBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QString::fromUtf8(texts::kApplicationTitle), text, QMessageBox::Ok);
  // Texts carry item names, server messages and rows: never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowModality(Qt::ApplicationModal);
  placeAboveOwner(&box);
  box.exec();
}

}  // namespace

void showMessageBox(const QString& text) { showBox(QMessageBox::NoIcon, text); }

void showErrorBox(const QString& text) { showBox(QMessageBox::Critical, text); }

}  // namespace tervane
