#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "updater/flow/flive.h"
#include "updater/flow/window.h"
#include "updater/ui/qt/archive_prompts.h"

class QLabel;

namespace tervane {

// The main window `flive` in Qt Widgets: every element at its place, with
// its text, look and state at creation. It hands its events to the logic
// (Tflive) through the application-wide error report.
class FliveWindow : public QWidget, public Window {
 public:
  FliveWindow();

  // Connects the window's events to `logic`, which must outlive the window's
  // event handling.
  void attach(Tflive& logic);

  // The widget of an element, for tests and screenshots.
  QWidget* widget(Element element) const { return elements_.at(element); }
  bool timerRunning(Timer timer) const;

  using QWidget::setEnabled;
  using QWidget::setVisible;

  void setText(Element element, const std::string& text) override;
  std::string text(Element element) const override;
  void setVisible(Element element, bool visible) override;
  void setEnabled(Element element, bool enabled) override;
  void setChecked(Element element, bool checked) override;
  void setPanelGeometry(const PanelGeometry& geometry) override;
  void setWindowEnabled(bool enabled) override;
  void startTimer(Timer timer) override;
  void stopTimer(Timer timer) override;
  void pumpEvents() override;
  void showMessage(const std::string& text) override;
  void showDownloadSummary(const std::string& text) override;
  void close() override;
  void endProgram() override;
  // The download component's progress window, shown while the transfer runs.
  std::unique_ptr<DownloadObserver> downloadProgress(const WebCopyItem& item) override;
  za::TZAPrompt& archivePrompts() override { return prompts_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Draws the background picture, which stays as it is while the window is
  // disabled: only the controls look disabled then.
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  void buildReleaseBox();
  void buildNotice();
  void buildStatusBar();
  void handle(void (Tflive::*handler)());
  void keepRightEdge(QLabel* label);
  QTimer& timer(Timer which);

  QPixmap wallpaper_;  // JvFormWallpaper1
  std::map<Element, QWidget*> elements_;
  QTimer timer1_;
  QTimer timer2_;
  QtArchivePrompts prompts_;
  Tflive* logic_ = nullptr;
  bool activated_ = false;
};

}  // namespace tervane
