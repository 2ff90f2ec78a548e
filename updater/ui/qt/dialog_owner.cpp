// The main window as the owner of every dialog, so that no dialog opens behind it.
#include "updater/ui/qt/dialog_owner.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tervane {
namespace {

QPointer<QWidget>& owner() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

void setDialogOwner(QWidget* window) { owner() = window; }

void placeAboveOwner(QWidget* dialog) {
  QWidget* window = owner();
  if (window == nullptr || window == dialog) return;
  // Transient for the owner, not its child widget: the owner is disabled from
  // the download on, and a child window would be disabled with it, leaving a
  // box that no click reaches.
  window->winId();
  dialog->winId();
  dialog->windowHandle()->setTransientParent(window->windowHandle());
}

}  // namespace tervane
