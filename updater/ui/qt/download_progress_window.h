#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "updater/download/download.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tervane {

class BusyAnimation;

// The download component's progress window: a dialog-style window without
// title-bar buttons (no minimising: "Cancella" stays in sight), centred on
// the screen and above the main window,
// with an animation, a progress bar, the progress, rate and time-left lines
// and "Cancella". Not modal. As the transfer's observer it pumps the
// application's events between pieces, so that everything stays responsive,
// and answers "cancel" once "Cancella" was pressed.
class DownloadProgressWindow : public QWidget, public DownloadObserver {
 public:
  DownloadProgressWindow();

  void TransferStarted() override;
  bool TransferProgress(int64_t received, int64_t total, double bytesPerSecond) override;
  void TransferEnded() override;

  QLabel* progressLine() const { return progress_; }
  QLabel* rateLine() const { return rate_; }
  QLabel* timeLine() const { return time_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }
  BusyAnimation* animation() const { return animation_; }

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  BusyAnimation* animation_;
  QProgressBar* bar_;
  QLabel* progress_;
  QLabel* rate_;
  QLabel* time_;
  QPushButton* cancel_;
  bool cancelRequested_ = false;
  bool receiving_ = false;
  QElapsedTimer lastPump_;
};

}  // namespace tervane
