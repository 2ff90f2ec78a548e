/*
 * Keeps a toolkit-free window's state in plain sets and maps, starting from the constructor's
 * state, so a test can drive the flow and then inspect it. Each setter adds an element to, or
 * removes it from, the matching set. pumpEvents counts the pump and runs onPump. downloadProgress
 * records the item and returns an observer that consults onProgress.
 */
#include "tests/updater/simulated_window.h"

#include "updater/common/texts.h"

namespace tervane::test {

// Starting state: the two release captions set, the listed elements shown, RBFTP disabled, RBHTTP
// ticked and Timer1 running. Every other element is hidden, enabled and unticked.
SimulatedWindow::SimulatedWindow() {
  texts[Element::lbrel] = texts::kReleaseCaption;
  texts[Element::lbnewrel] = texts::kNoReleaseYet;
  for (Element e : {Element::RTFLabel1, Element::AdvGroupBox1, Element::RBFTP, Element::RBHTTP,
                    Element::Bevel1, Element::Label1, Element::lbrel, Element::Label2,
                    Element::lbnewrel, Element::cerca, Element::AdvGlowButton1, Element::p2})
    shown.insert(e);
  disabled.insert(Element::RBFTP);
  ticked.insert(Element::RBHTTP);
  running.insert(Timer::Timer1);
}

// An element whose text was never set reads as empty.
std::string SimulatedWindow::text(Element element) const {
  const auto found = texts.find(element);
  return found == texts.end() ? std::string() : found->second;
}

void SimulatedWindow::setVisible(Element element, bool visible) {
  if (visible)
    shown.insert(element);
  else
    shown.erase(element);
}

void SimulatedWindow::setEnabled(Element element, bool enabled) {
  if (enabled)
    disabled.erase(element);
  else
    disabled.insert(element);
}

void SimulatedWindow::setChecked(Element element, bool checked) {
  if (checked)
    ticked.insert(element);
  else
    ticked.erase(element);
}

void SimulatedWindow::pumpEvents() {
  ++pumps;
  if (onPump) onPump();
}

namespace {

class ProgressHook : public DownloadObserver {
 public:
  explicit ProgressHook(const std::function<bool(int64_t)>& hook) : hook_(hook) {}
  // With no hook set the answer is false; otherwise the received byte count goes to the hook and
  // its answer is returned as it stands.
  bool TransferProgress(int64_t received, int64_t, double) override {
    return hook_ && hook_(received);
  }

 private:
  // A reference to the window's onProgress, so a hook assigned after the download starts is still
  // used. The observer must not outlive the window.
  const std::function<bool(int64_t)>& hook_;
};

}  // namespace

std::unique_ptr<DownloadObserver> SimulatedWindow::downloadProgress(const WebCopyItem& item) {
  transfers.push_back(item);
  return std::make_unique<ProgressHook>(onProgress);
}

}  // namespace tervane::test
