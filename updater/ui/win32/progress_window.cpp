// The download's progress window: ring of dots, bar, amounts, rate, time left and the cancel
// button.
#include "updater/ui/win32/progress_window.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <cmath>
#include <numbers>

#include "updater/platform/wide_text.h"
#include "updater/ui/transfer_texts.h"
#include "updater/ui/win32/message_pump.h"

namespace tervane {
namespace {

constexpr wchar_t kWindowClass[] = L"TervaneUpdaterProgress";
constexpr wchar_t kAnimationClass[] = L"TervaneUpdaterBusy";
// Without WS_SYSMENU the caption has no close button or other title-bar buttons.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;

// The window's inside, in pixels.
constexpr int kWidth = 360;
// Ring and bar at the top, three text lines, the button at the bottom right: the lines start at
// 60, 78 and 96, so the last one ends at 112, above the button's top at 150 - 10 - 25 = 115.
constexpr int kHeight = 150;
constexpr int kMargin = 10;
constexpr int kAnimationSide = 40;
constexpr int kLineHeight = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kCancelId = 1;

// The ring turns a dot at a time; the window is redrawn and its messages
// handled at least this often while pieces arrive.
constexpr int kDots = 12;
constexpr UINT kFrameMs = 80;
constexpr ULONGLONG kPumpIntervalMs = 20;

// Blends each channel in a straight line: a share of 0 gives a and a share of 1 gives b; for
// example, a share of 0.5 between red 200 and red 100 gives 150.
COLORREF mix(COLORREF a, COLORREF b, double share) {
  auto channel = [&](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * share)); };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

// The ring of dots, one of them lit and the others fading behind it.
LRESULT CALLBACK animationProcedure(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Timer 1 drives the frames until WM_DESTROY kills it.
      SetTimer(view, 1, kFrameMs, nullptr);
      return 0;
    case WM_TIMER:
      // The current frame, 0 to 11, is kept in GWLP_USERDATA, which starts at 0; each tick lights
      // the next dot.
      SetWindowLongPtrW(view, GWLP_USERDATA, (GetWindowLongPtrW(view, GWLP_USERDATA) + 1) % kDots);
      InvalidateRect(view, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(view, &paint);
      const auto frame = static_cast<int>(GetWindowLongPtrW(view, GWLP_USERDATA));
      // The dots lie on a circle 5 pixels inside the 40-pixel view: centre 20, radius 15.
      const double centre = kAnimationSide / 2.0, radius = centre - 5;
      const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
      SelectObject(dc, GetStockObject(NULL_PEN));
      for (int i = 0; i < kDots; ++i) {
        const double angle = 2 * std::numbers::pi * i / kDots;
        const int x = static_cast<int>(std::lround(centre + radius * std::cos(angle)));
        const int y = static_cast<int>(std::lround(centre + radius * std::sin(angle)));
        // Ticks since dot i was lit: 0 gives the full highlight colour, 11 gives a colour eleven
        // twelfths of the way to the face colour. At frame 2, dot 5 has age (2 - 5 + 12) % 12 = 9.
        const int age = (frame - i + kDots) % kDots;
        GdiObject brush(CreateSolidBrush(mix(lit, face, age / double(kDots))));
        const HGDIOBJ before = SelectObject(dc, brush.as<HBRUSH>());
        // An 8-pixel circle around (x + 1, y + 1).
        Ellipse(dc, x - 3, y - 3, x + 5, y + 5);
        // The previous brush goes back into the DC on each turn, so no brush made here stays
        // selected.
        SelectObject(dc, before);
      }
      EndPaint(view, &paint);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(view, 1);
      return 0;
  }
  return DefWindowProcW(view, message, wParam, lParam);
}

void registerClasses() {
  // Runs on the first call only: it loads the progress bar class and registers the ring's class;
  // later calls do nothing.
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX common{sizeof common, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&common);
    WNDCLASSW busy{};
    busy.lpfnWndProc = animationProcedure;
    busy.hInstance = instance;
    busy.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    busy.lpszClassName = kAnimationClass;
    RegisterClassW(&busy);
    return true;
  }();
  (void)registered;
}

}  // namespace

LRESULT CALLBACK Win32ProgressWindow::procedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  // WM_NCCREATE carries the `this` passed to CreateWindowExW, stored so that later messages reach
  // the object; messages that come earlier find no object and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_COMMAND && LOWORD(wParam) == kCancelId &&
      HIWORD(wParam) == BN_CLICKED) {
    // Only noted here; TransferProgress hands it to the download on its next call, and with the
    // button disabled a second press has no effect.
    self->cancelRequested_ = true;
    EnableWindow(self->cancel_, FALSE);
    return 0;
  }
  // The window goes when the transfer is over; the system's close request
  // is not a way to stop it ("Cancella" is).
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

Win32ProgressWindow::Win32ProgressWindow(HWND owner) : font_(createWindowFont()) {
  registerClasses();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  static const bool registered = [instance] {
    WNDCLASSW type{};
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursor(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = kWindowClass;
    return RegisterClassW(&type) != 0;
  }();
  (void)registered;

  RECT outer{0, 0, kWidth, kHeight};
  // Grows the 360 by 150 inside to the outer size for this style, so the inside keeps the layout.
  AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_TOPMOST | WS_EX_DLGMODALFRAME);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  // The whole screen is the fallback if the work area cannot be read; otherwise the window is
  // centred in the area the taskbar leaves free.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // There is no WS_VISIBLE, so the window starts hidden until TransferStarted shows it.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kWindowClass,
                            wideFromUtf8(transferCaption(false)).c_str(), kStyle,
                            work.left + (work.right - work.left - width) / 2,
                            work.top + (work.bottom - work.top - height) / 2, width, height, owner,
                            nullptr, instance, this);
  animation_ = CreateWindowExW(0, kAnimationClass, L"", WS_CHILD | WS_VISIBLE, kMargin, kMargin,
                               kAnimationSide, kAnimationSide, window_, nullptr, instance, nullptr);
  const int barLeft = 2 * kMargin + kAnimationSide;
  // Centred on the ring's height: top 10 + (40 - 20) / 2 = 20, left 60, width 360 - 60 - 10 = 290.
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, barLeft,
                         kMargin + (kAnimationSide - 20) / 2, kWidth - barLeft - kMargin, 20,
                         window_, nullptr, instance, nullptr);
  // A 0 to 100 range, because TransferProgress sends a percentage.
  SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
  const int firstLine = 2 * kMargin + kAnimationSide;
  progress_ = line(firstLine);
  rate_ = line(firstLine + kLineHeight + 2);
  time_ = line(firstLine + 2 * (kLineHeight + 2));
  cancel_ = CreateWindowExW(
      0, L"BUTTON", wideFromUtf8(kDlgCancel).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kWidth - kMargin - kButtonWidth,
      kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), instance, nullptr);
  SendMessageW(cancel_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.as<HFONT>()), FALSE);
  // Fills the lines for nothing received and an unknown total (-1), so the window has text when it
  // is shown; lastPump_ is still 0, so this call also handles the waiting messages.
  TransferProgress(0, -1, 0);
}

// A static label across the inside's width at `top`, in the window's font; the destructor takes
// the window and its labels down before font_ goes.
HWND Win32ProgressWindow::line(int top) {
  HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFT,
                               kMargin, top, kWidth - 2 * kMargin, kLineHeight, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_.as<HFONT>()), FALSE);
  return label;
}

Win32ProgressWindow::~Win32ProgressWindow() {
  // IsWindow skips a window that was never created or was already destroyed along with its owner.
  if (IsWindow(window_)) DestroyWindow(window_);
}

void Win32ProgressWindow::TransferStarted() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  pumpWaitingMessages();
  // The 20-millisecond interval counts from here, so the first TransferProgress need not pump
  // again at once.
  lastPump_ = GetTickCount64();
}

bool Win32ProgressWindow::TransferProgress(int64_t received, int64_t total, double bytesPerSecond) {
  // The caption changes once, when the first bytes arrive.
  if (received > 0 && !receiving_) {
    receiving_ = true;
    SetWindowTextW(window_, wideFromUtf8(transferCaption(true)).c_str());
  }
  // The percentage is rounded: 512 of 2048 gives 25; with a total that is unknown or zero the bar
  // stays at 0.
  SendMessageW(bar_, PBM_SETPOS,
               total > 0 ? static_cast<WPARAM>(std::lround(100.0 * received / total)) : 0, 0);
  SetWindowTextW(progress_, wideFromUtf8(progressText(received, total)).c_str());
  SetWindowTextW(rate_, wideFromUtf8(rateText(bytesPerSecond)).c_str());
  SetWindowTextW(time_, wideFromUtf8(timeLeftText(received, total, bytesPerSecond)).c_str());
  // The labels change on every call, but messages are handled only on the first call (while
  // lastPump_ is 0) and then after at least 20 ms, so a stream of small pieces does not spend its
  // time pumping.
  const ULONGLONG now = GetTickCount64();
  if (lastPump_ == 0 || now - lastPump_ >= kPumpIntervalMs) {
    pumpWaitingMessages();
    lastPump_ = now;
  }
  // Once set it is never cleared, so this and every later call ask the download to stop.
  return cancelRequested_;
}

// Hidden only; the destructor destroys the window.
void Win32ProgressWindow::TransferEnded() { ShowWindow(window_, SW_HIDE); }

}  // namespace tervane
