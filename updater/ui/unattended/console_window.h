#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "updater/flow/window.h"
#include "updater/ui/unattended/unattended_prompts.h"

namespace tervane {

// The main window with nobody in front of it: it keeps the elements' texts
// and visibility, prints every message (answered OK at once) and the status
// lines that come into view, and shows a download's progress as lines.
// Timers never fire by themselves; the unattended run calls their handlers.
class ConsoleWindow : public Window {
 public:
  explicit ConsoleWindow(std::ostream& out);

  void setText(Element element, const std::string& text) override;
  std::string text(Element element) const override;
  void setVisible(Element element, bool visible) override;
  void setEnabled(Element, bool) override {}
  void setChecked(Element, bool) override {}
  void setPanelGeometry(const PanelGeometry&) override {}
  void setWindowEnabled(bool) override {}
  void startTimer(Timer) override {}
  void stopTimer(Timer) override {}
  void pumpEvents() override {}
  void showMessage(const std::string& text) override;
  void showDownloadSummary(const std::string& text) override;
  void close() override { closed_ = true; }
  void endProgram() override { closed_ = true; }
  std::unique_ptr<DownloadObserver> downloadProgress(const WebCopyItem& item) override;
  za::TZAPrompt& archivePrompts() override { return prompts_; }

  bool closed() const { return closed_; }

 private:
  std::ostream& out_;
  std::map<Element, std::string> texts_;
  std::set<Element> shown_;
  UnattendedPrompts prompts_;
  bool closed_ = false;
};

}  // namespace tervane
