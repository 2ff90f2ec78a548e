#pragma once

#include <memory>
#include <string>

#include "archive/prompt.h"
#include "updater/download/download.h"

namespace tervane {

// The elements of the main window that the updater's logic touches.
enum class Element {
  RTFLabel1,
  AdvGroupBox1,
  RBFTP,
  RBHTTP,
  Bevel1,
  Label1,
  lbrel,
  Label2,
  lbnewrel,
  cerca,
  scarica,
  installa,
  effettuato,
  downlhttp,
  pn,
  AdvGlowButton1,
  p2,  // the status bar's only panel
};

enum class Timer { Timer1, Timer2 };

struct PanelGeometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// What the updater's logic asks of its window. Implemented by the Qt window
// and by the simulated window of the tests.
class Window {
 public:
  virtual ~Window() = default;

  virtual void setText(Element element, const std::string& text) = 0;
  virtual std::string text(Element element) const = 0;
  virtual void setVisible(Element element, bool visible) = 0;
  virtual void setEnabled(Element element, bool enabled) = 0;
  virtual void setChecked(Element element, bool checked) = 0;
  virtual void setPanelGeometry(const PanelGeometry& geometry) = 0;  // of `pn`
  virtual void setWindowEnabled(bool enabled) = 0;
  virtual void startTimer(Timer timer) = 0;
  virtual void stopTimer(Timer timer) = 0;

  // Handles every window event that is waiting, then returns.
  virtual void pumpEvents() = 0;
  // A modal message with a single OK button; returns once it is dismissed.
  virtual void showMessage(const std::string& text) = 0;
  // Closes the window; being the main window, this ends the run once the
  // running handler has returned.
  virtual void close() = 0;
  // Tells the application to end once the running handler has returned.
  virtual void endProgram() = 0;

  // How much of the release is downloaded, shown beside the download's
  // warning until the window closes ("3 file modificati su 300: ...").
  virtual void showDownloadSummary(const std::string& text) { static_cast<void>(text); }
  // The download's progress for one item, shown for as long as it lives;
  // null shows nothing.
  virtual std::unique_ptr<DownloadObserver> downloadProgress(const WebCopyItem& item) = 0;
  // Who answers the archive reader's questions during the installation.
  virtual za::TZAPrompt& archivePrompts() = 0;
};

}  // namespace tervane
