#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scripted_prompt.h"
#include "updater/flow/window.h"

namespace tervane::test {

// A window without a toolkit: keeps the elements' state as the window's
// creation leaves it, records messages and closing, and runs `onPump` each
// time events are pumped (a click or tick "waiting" there). It records each
// item whose download progress it is asked to show, where `onProgress` may
// answer "cancel". The archive reader's questions are answered by `prompts`.
class SimulatedWindow : public Window {
 public:
  SimulatedWindow();

  void setText(Element element, const std::string& text) override { texts[element] = text; }
  std::string text(Element element) const override;
  void setVisible(Element element, bool visible) override;
  void setEnabled(Element element, bool enabled) override;
  void setChecked(Element element, bool checked) override;
  void setPanelGeometry(const PanelGeometry& geometry) override { panel = geometry; }
  void setWindowEnabled(bool enabled) override { windowEnabled = enabled; }
  void startTimer(Timer timer) override { running.insert(timer); }
  void stopTimer(Timer timer) override { running.erase(timer); }
  void pumpEvents() override;
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void close() override { closed = true; }
  void endProgram() override { ended = true; }
  std::unique_ptr<DownloadObserver> downloadProgress(const WebCopyItem& item) override;
  za::TZAPrompt& archivePrompts() override { return prompts; }

  bool visible(Element element) const { return shown.count(element) > 0; }
  bool enabled(Element element) const { return disabled.count(element) == 0; }
  bool checked(Element element) const { return ticked.count(element) > 0; }

  std::map<Element, std::string> texts;
  std::set<Element> shown;
  std::set<Element> disabled;
  std::set<Element> ticked;
  std::set<Timer> running;
  PanelGeometry panel;
  bool windowEnabled = true;
  std::vector<std::string> messages;
  bool closed = false;
  bool ended = false;
  int pumps = 0;
  std::function<void()> onPump;
  std::function<bool(int64_t received)> onProgress;
  std::vector<WebCopyItem> transfers;
  za::test::ScriptedPrompt prompts;
};

}  // namespace tervane::test
