// The download's progress window: bar, amounts, rate, time left and the cancel button.
#include "updater/ui/qt/download_progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "updater/ui/qt/busy_animation.h"
#include "updater/ui/qt/dialog_owner.h"
#include "updater/ui/transfer_texts.h"

namespace tervane {
namespace {

// The window is redrawn and its events handled at least this often while
// pieces arrive; between pieces of a fast transfer there is nothing to show.
constexpr qint64 kPumpIntervalMs = 20;

QLabel* line(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

DownloadProgressWindow::DownloadProgressWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint) {
  setWindowTitle(QString::fromStdString(transferCaption(false)));
  animation_ = new BusyAnimation(this);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  progress_ = line(this);
  rate_ = line(this);
  time_ = line(this);
  cancel_ = new QPushButton(QString::fromUtf8(kDlgCancel), this);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    cancelRequested_ = true;
    cancel_->setEnabled(false);
  });

  auto* top = new QHBoxLayout;
  top->addWidget(animation_);
  top->addWidget(bar_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(progress_);
  layout->addWidget(rate_);
  layout->addWidget(time_);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  TransferProgress(0, -1, 0);
  adjustSize();
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void DownloadProgressWindow::TransferStarted() {
  placeAboveOwner(this);
  show();
  raise();
  QApplication::processEvents();
  lastPump_.start();
}

bool DownloadProgressWindow::TransferProgress(int64_t received, int64_t total,
                                              double bytesPerSecond) {
  if (received > 0 && !receiving_) {
    receiving_ = true;
    setWindowTitle(QString::fromStdString(transferCaption(true)));
  }
  bar_->setValue(total > 0 ? static_cast<int>(std::lround(100.0 * received / total)) : 0);
  progress_->setText(QString::fromStdString(progressText(received, total)));
  rate_->setText(QString::fromStdString(rateText(bytesPerSecond)));
  time_->setText(QString::fromStdString(timeLeftText(received, total, bytesPerSecond)));
  if (!lastPump_.isValid() || lastPump_.elapsed() >= kPumpIntervalMs) {
    QApplication::processEvents();
    lastPump_.restart();
  }
  return cancelRequested_;
}

void DownloadProgressWindow::TransferEnded() { hide(); }

// Some window managers offer minimising for any dialog; the window comes
// straight back, since hidden it would leave only a disabled main window.
void DownloadProgressWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
    QTimer::singleShot(0, this, [this] {
      showNormal();
      raise();
    });
}

// The window goes when the transfer is over; the system's close request is
// not a way to stop it ("Cancella" is).
void DownloadProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace tervane
