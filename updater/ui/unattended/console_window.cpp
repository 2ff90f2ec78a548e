// The window of an unattended run: status lines, releases and messages written to the console.
#include "updater/ui/unattended/console_window.h"

#include "updater/common/printable_text.h"
#include "updater/common/texts.h"
#include "updater/ui/unattended/progress_lines.h"

namespace tervane {
namespace {

// The elements whose appearance tells how the run goes.
bool isStatusLine(Element element) {
  // Only these four elements print their text when they come into view.
  return element == Element::downlhttp || element == Element::installa ||
         element == Element::effettuato || element == Element::pn;
}

}  // namespace

// Preset texts let a status line print something on first show even when setText() was never
// called for it; pn gets its own line here.
ConsoleWindow::ConsoleWindow(std::ostream& out) : out_(out), prompts_(out) {
  texts_[Element::installa] = texts::kInstalla;
  texts_[Element::effettuato] = texts::kEffettuato;
  texts_[Element::downlhttp] = texts::kDownloadLine1;
  texts_[Element::pn] = "Installazione di Tervane non trovata";
  texts_[Element::lbnewrel] = texts::kNoReleaseYet;
}

// Every text is kept, but only the two release labels are printed, after their captions and with
// control characters escaped.
void ConsoleWindow::setText(Element element, const std::string& text) {
  texts_[element] = text;
  if (element == Element::lbnewrel)
    out_ << texts::kAvailableCaption << escapedControls(text) << std::endl;
  if (element == Element::lbrel)
    out_ << texts::kReleaseCaption << escapedControls(text) << std::endl;
}

// An element that never had a text gives an empty string.
std::string ConsoleWindow::text(Element element) const {
  const auto found = texts_.find(element);
  return found == texts_.end() ? std::string() : found->second;
}

// Prints only on a change from hidden to shown: showing a shown line again prints nothing, while
// hiding it and showing it again prints it once more.
void ConsoleWindow::setVisible(Element element, bool visible) {
  const bool wasShown = shown_.count(element) > 0;
  if (visible)
    shown_.insert(element);
  else
    shown_.erase(element);
  if (visible && !wasShown && isStatusLine(element)) out_ << text(element) << std::endl;
}

// The message is written with "-> OK" at once, since nobody is there to answer it.
void ConsoleWindow::showMessage(const std::string& text) {
  out_ << texts::kApplicationTitle << ": " << escapedControlsByLine(text) << " -> OK" << std::endl;
}

void ConsoleWindow::showDownloadSummary(const std::string& text) {
  out_ << escapedControls(text) << std::endl;
}

// Each download gets its own observer, writing to the same stream as the window.
std::unique_ptr<DownloadObserver> ConsoleWindow::downloadProgress(const WebCopyItem& item) {
  return std::make_unique<ProgressLines>(out_, item.URL);
}

}  // namespace tervane
