// The main window on Qt: its elements set and read, its events handed to the run's handlers.
#include "updater/ui/qt/flive_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <functional>

#include "updater/ui/qt/download_progress_window.h"
#include "updater/ui/qt/error_report.h"
#include "updater/ui/qt/message_boxes.h"
#include "updater/ui/transfer_texts.h"

namespace tervane {

void FliveWindow::attach(Tflive& logic) {
  logic_ = &logic;
  // elements_ must already hold these elements, because at() throws for a missing key; each
  // element is cast to a push button without a check.
  auto connectClick = [this](Element e, void (Tflive::*handler)()) {
    connect(static_cast<QPushButton*>(elements_.at(e)), &QPushButton::clicked, this,
            [this, handler] { handle(handler); });
  };
  connectClick(Element::cerca, &Tflive::cercaClick);
  connectClick(Element::scarica, &Tflive::scaricaClick);
  connectClick(Element::AdvGlowButton1, &Tflive::AdvGlowButton1Click);
  connect(&timer1_, &QTimer::timeout, this, [this] { handle(&Tflive::Timer1Timer); });
  connect(&timer2_, &QTimer::timeout, this, [this] { handle(&Tflive::Timer2Timer); });
}

void FliveWindow::handle(void (Tflive::*handler)()) {
  // Before attach this does nothing; after it, every handler runs inside the error report, so an
  // exception becomes an error box and not an end of the event loop.
  if (logic_) ErrorReport::run([this, handler] { std::invoke(handler, *logic_); });
}

bool FliveWindow::event(QEvent* event) {
  // Only becoming the program's active window counts: focus coming back from
  // one of the program's own message boxes is no new activation.
  if (event->type() == QEvent::WindowActivate && !activated_) {
    // The flag is set before the handler runs, so FormActivate runs once in the window's life,
    // even when it throws.
    activated_ = true;
    handle(&Tflive::FormActivate);
  }
  // The window has one size, but some window managers (IceWM) grant
  // maximising, full screen or another size all the same: it goes back.
  if (event->type() == QEvent::WindowStateChange &&
      (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    QTimer::singleShot(0, this, [this] { showNormal(); });
  // A resize to anything but the minimum size is undone on the next turn of the event loop,
  // outside the resize event itself.
  if (event->type() == QEvent::Resize && size() != minimumSize())
    QTimer::singleShot(0, this, [this] { resize(minimumSize()); });
  return QWidget::event(event);
}

void FliveWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shows that come from the window system, such as a restore, do not call FormShow; only shows
  // the program asks for do.
  if (!event->spontaneous()) handle(&Tflive::FormShow);
}

void FliveWindow::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Every press on the window's own area reaches FormClick, after Qt's default handling.
  handle(&Tflive::FormClick);
}

void FliveWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The pixmap is drawn unscaled at the window's origin.
  painter.drawPixmap(0, 0, wallpaper_);
}

void FliveWindow::setText(Element element, const std::string& text) {
  const QString value = QString::fromStdString(text);
  QWidget* w = elements_.at(element);
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(value);
    // lbrel and lbnewrel keep their right edge; p2, downlhttp and RTFLabel1 keep their size; every
    // other label is resized to fit its text.
    if (element == Element::lbrel || element == Element::lbnewrel)
      keepRightEdge(l);
    else if (element != Element::p2 && element != Element::downlhttp &&
             element != Element::RTFLabel1)
      l->adjustSize();
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(value);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(value);
  }
}

// The warning's third line, empty until now, takes the summary.
void FliveWindow::showDownloadSummary(const std::string& text) {
  // Going through setText leaves downlhttp at its size.
  setText(Element::downlhttp, downloadWarningText(text));
}

std::string FliveWindow::text(Element element) const {
  QWidget* w = elements_.at(element);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  // A widget of another kind gives an empty string.
  return {};
}

void FliveWindow::setVisible(Element element, bool visible) {
  QWidget* w = elements_.at(element);
  w->setVisible(visible);
  // The panel shown is raised above the widgets it overlaps.
  if (visible && element == Element::pn) w->raise();
}

void FliveWindow::setEnabled(Element element, bool enabled) {
  elements_.at(element)->setEnabled(enabled);
}

void FliveWindow::setChecked(Element element, bool checked) {
  // Elements that are not buttons are left unchanged.
  if (auto* b = qobject_cast<QAbstractButton*>(elements_.at(element))) b->setChecked(checked);
}

void FliveWindow::setPanelGeometry(const PanelGeometry& g) {
  elements_.at(Element::pn)->setGeometry(g.left, g.top, g.width, g.height);
}

void FliveWindow::setWindowEnabled(bool enabled) { QWidget::setEnabled(enabled); }

// Any value other than Timer1 selects timer2_.
QTimer& FliveWindow::timer(Timer which) { return which == Timer::Timer1 ? timer1_ : timer2_; }

bool FliveWindow::timerRunning(Timer which) const {
  return (which == Timer::Timer1 ? timer1_ : timer2_).isActive();
}

void FliveWindow::startTimer(Timer which) { timer(which).start(); }
void FliveWindow::stopTimer(Timer which) { timer(which).stop(); }

void FliveWindow::pumpEvents() { QApplication::processEvents(); }

void FliveWindow::showMessage(const std::string& text) {
  showMessageBox(QString::fromStdString(text));
}

void FliveWindow::close() { QWidget::close(); }

void FliveWindow::endProgram() {
  // The request is queued, so quitting happens only after the current handler returns to the event
  // loop.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

std::unique_ptr<DownloadObserver> FliveWindow::downloadProgress(const WebCopyItem&) {
  // Each call makes a new window, owned by the caller; the item is not used.
  return std::make_unique<DownloadProgressWindow>();
}

}  // namespace tervane
