// The main window on Win32: its elements set and read, its events handed to the run's handlers.
#include "updater/ui/win32/flive_window.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include "updater/common/error_explanation.h"
#include "updater/platform/wide_text.h"
#include "updater/ui/transfer_texts.h"
#include "updater/ui/win32/message_boxes.h"
#include "updater/ui/win32/message_pump.h"
#include "updater/ui/win32/progress_window.h"
#include "updater/ui/window_layout.h"

namespace tervane {
namespace {

// Showing and activation are handled once the system has done with them,
// as posted messages.
constexpr UINT kShown = WM_APP + 1;
// The two WM_APP messages are posted from WM_SHOWWINDOW and WM_ACTIVATE and handled on a later
// pass of the message loop.
constexpr UINT kActivated = WM_APP + 2;

// Timer1 has id 1 and the other timer id 2. WM_TIMER maps back the same way, so any id other than
// 1 runs Timer2Timer.
UINT_PTR timerId(Timer timer) { return timer == Timer::Timer1 ? 1 : 2; }

// These elements are also disabled while the whole window is disabled; see applyEnabled.
bool isButton(Element element) {
  return element == Element::cerca || element == Element::scarica ||
         element == Element::AdvGlowButton1 || element == Element::RBFTP ||
         element == Element::RBHTTP;
}

}  // namespace

// The user data is cleared before DestroyWindow. The messages sent during destruction then reach
// DefWindowProcW instead of onMessage, so the WM_DESTROY case (timers killed, quit posted) does
// not run from here.
Win32FliveWindow::~Win32FliveWindow() {
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32FliveWindow::attach(Tflive& logic, std::string secret) {
  // Until attach, logic_ is null and handle ignores every event.
  logic_ = &logic;
  secret_ = std::move(secret);
}

void Win32FliveWindow::show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
}

// The pointer to member lets each message name its handler. Standard and other exceptions both end
// in an error box with the secret masked, so none leaves the window procedure.
void Win32FliveWindow::handle(void (Tflive::*handler)()) {
  if (!logic_) return;
  try {
    std::invoke(handler, *logic_);
  } catch (const std::exception& error) {
    showErrorBox(window_, explainedError(error, secret_));
  } catch (...) {
    showErrorBox(window_, explainedError(std::runtime_error("Unknown error"), secret_));
  }
}

LRESULT CALLBACK Win32FliveWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  // WM_NCCREATE carries the `this` given to CreateWindowExW. Storing it in GWLP_USERDATA and
  // setting window_ here makes both ready before CreateWindowExW returns. Messages before it find
  // no object and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Win32FliveWindow*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<Win32FliveWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->onMessage(message, wParam, lParam)
              : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32FliveWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased; WM_PAINT covers the whole client area with
      // the picture anyway.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      paint(BeginPaint(window_, &ps));
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      // The background of a child that stands on the picture.
      const layout::Box& p = layout::kPicture;
      paintPicture(reinterpret_cast<HDC>(wParam),
                   RECT{p.left, p.top, p.left + p.width, p.top + p.height});
      return 0;
    }
    // Static controls get their text colour and background brush from backgroundOf.
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(
          backgroundOf(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
    case WM_DRAWITEM:
      drawRadio(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SHOWWINDOW:
      // Each showing by the program, not one by the system.
      if (wParam && lParam == 0) PostMessageW(window_, kShown, 0, 0);
      break;
    case WM_ACTIVATE:
      // Only the first activation counts: focus coming back from one of the
      // program's own message boxes is no new activation.
      if (LOWORD(wParam) != WA_INACTIVE && !activated_) {
        activated_ = true;
        PostMessageW(window_, kActivated, 0, 0);
      }
      break;
    case kShown:
      handle(&Tflive::FormShow);
      return 0;
    case kActivated:
      handle(&Tflive::FormActivate);
      return 0;
    case WM_LBUTTONDOWN:
      handle(&Tflive::FormClick);
      return 0;
    case WM_TIMER:
      // WM_TIMER's wParam is the id given to SetTimer in startTimer.
      handle(wParam == timerId(Timer::Timer1) ? &Tflive::Timer1Timer : &Tflive::Timer2Timer);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        // add gives each control the id element + 100, so subtracting 100 recovers the element.
        const auto element = static_cast<Element>(LOWORD(wParam) - 100);
        if (element == Element::cerca) handle(&Tflive::cercaClick);
        if (element == Element::scarica) handle(&Tflive::scaricaClick);
        if (element == Element::AdvGlowButton1) handle(&Tflive::AdvGlowButton1Click);
        // The radio buttons, drawn by the window, are checked by it too.
        if (element == Element::RBFTP || element == Element::RBHTTP) {
          // Both radio buttons are set, so after any click exactly one is checked.
          setChecked(Element::RBFTP, element == Element::RBFTP);
          setChecked(Element::RBHTTP, element == Element::RBHTTP);
        }
      }
      return 0;
    case WM_DESTROY:
      // Destroying the window stops both timers and ends the message loop.
      KillTimer(window_, timerId(Timer::Timer1));
      KillTimer(window_, timerId(Timer::Timer2));
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32FliveWindow::setText(Element element, const std::string& text) {
  // texts_ is updated first, so text() reads back what was set, even for elements with no control.
  // Those elements cause a repaint of the whole window, without erasing.
  texts_[element] = text;
  const auto found = controls_.find(element);
  if (found == controls_.end()) {
    InvalidateRect(window_, nullptr, FALSE);  // drawn on the picture
    return;
  }
  // RTFLabel1 and pn are in controls_, but their shown text is not their window text, so their
  // text is only stored.
  if (element == Element::RTFLabel1 || element == Element::pn) return;
  SetWindowTextW(found->second, wideFromUtf8(text).c_str());
  InvalidateRect(found->second, nullptr, TRUE);
}

// The warning's third line, empty until now, takes the summary.
void Win32FliveWindow::showDownloadSummary(const std::string& text) {
  // Example: the summary becomes the warning's third line through downloadWarningText, and the
  // element is repainted on the picture.
  setText(Element::downlhttp, downloadWarningText(text));
}

std::string Win32FliveWindow::text(Element element) const {
  // An element never given a text reads as the empty string.
  const auto found = texts_.find(element);
  return found == texts_.end() ? std::string() : found->second;
}

void Win32FliveWindow::setVisible(Element element, bool visible) {
  const auto found = controls_.find(element);
  if (found == controls_.end()) {
    // Elements drawn on the picture have no control to hide, so hidden_ records them and paint
    // skips them.
    if (visible)
      hidden_.erase(element);
    else
      hidden_.insert(element);
    InvalidateRect(window_, nullptr, FALSE);  // drawn on the picture
    return;
  }
  HWND control = found->second;
  // The notice panel is raised to the top of the child order before it shows, so it covers the
  // controls under it. SW_SHOWNA shows without activating.
  if (visible && element == Element::pn)
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32FliveWindow::setEnabled(Element element, bool enabled) {
  // disabled_ keeps the requested state so setWindowEnabled can work out each control's state
  // again later.
  if (enabled)
    disabled_.erase(element);
  else
    disabled_.insert(element);
  applyEnabled(element);
}

// Buttons look disabled while the window is; the labels keep their colours.
void Win32FliveWindow::applyEnabled(Element element) {
  const auto found = controls_.find(element);
  if (found == controls_.end()) return;
  // Example: cerca stays out of disabled_, but while the window is disabled it is disabled too,
  // because it is a button. A label such as p2 stays enabled and keeps its colours.
  const bool enabled = disabled_.count(element) == 0 && (windowEnabled_ || !isButton(element));
  EnableWindow(found->second, enabled);
}

void Win32FliveWindow::setChecked(Element element, bool checked) {
  if (checked)
    checked_.insert(element);
  else
    checked_.erase(element);
  // controls_.at throws std::out_of_range for an element with no control. Only the control is
  // invalidated, and drawRadio reads checked_.
  InvalidateRect(controls_.at(element), nullptr, FALSE);
}

void Win32FliveWindow::setPanelGeometry(const PanelGeometry& g) {
  // SWP_NOZORDER keeps the order set by setVisible.
  SetWindowPos(panel_, nullptr, g.left, g.top, g.width, g.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FliveWindow::setWindowEnabled(bool enabled) {
  windowEnabled_ = enabled;
  EnableWindow(window_, enabled);
  // Every control's state is worked out again from disabled_ and the new window state.
  for (const auto& [element, control] : controls_) applyEnabled(element);
}

void Win32FliveWindow::startTimer(Timer timer) {
  // Setting the same id again replaces a timer already running, with the interval taken from the
  // layout.
  SetTimer(window_, timerId(timer), timer == Timer::Timer1 ? layout::kTimer1Ms : layout::kTimer2Ms,
           nullptr);
}

void Win32FliveWindow::stopTimer(Timer timer) { KillTimer(window_, timerId(timer)); }

// Runs the messages already waiting, so the window stays responsive during a long handler.
void Win32FliveWindow::pumpEvents() { pumpWaitingMessages(); }

void Win32FliveWindow::showMessage(const std::string& text) { showMessageBox(window_, text); }

void Win32FliveWindow::close() {
  // The window is hidden at once, but WM_CLOSE is only posted, so it is handled after the current
  // handler returns. DefWindowProcW then destroys the window, and WM_DESTROY ends the loop.
  if (!IsWindow(window_)) return;
  ShowWindow(window_, SW_HIDE);
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

// Ends the message loop without destroying the window.
void Win32FliveWindow::endProgram() { PostQuitMessage(0); }

std::unique_ptr<DownloadObserver> Win32FliveWindow::downloadProgress(const WebCopyItem&) {
  // Each download gets a new progress window owned by the main window; the item is not used.
  return std::make_unique<Win32ProgressWindow>(window_);
}

}  // namespace tervane
