#pragma once

#include <windows.h>

#include <cstdint>

#include "updater/download/download.h"
#include "updater/ui/win32/window_fonts.h"

namespace tervane {

// The download component's progress window: a captioned window without
// title-bar buttons, centred on the screen and above every other window,
// with the turning ring of dots, a progress bar, the progress, rate and
// time-left lines and "Cancella". Not modal. As the transfer's observer it
// handles the program's waiting messages between pieces, so that everything
// stays responsive, and answers "cancel" once "Cancella" was pressed.
class Win32ProgressWindow : public DownloadObserver {
 public:
  explicit Win32ProgressWindow(HWND owner);
  ~Win32ProgressWindow() override;
  Win32ProgressWindow(const Win32ProgressWindow&) = delete;
  Win32ProgressWindow& operator=(const Win32ProgressWindow&) = delete;

  void TransferStarted() override;
  bool TransferProgress(int64_t received, int64_t total, double bytesPerSecond) override;
  void TransferEnded() override;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND line(int top);

  GdiObject font_;
  HWND window_ = nullptr;
  HWND animation_ = nullptr;
  HWND bar_ = nullptr;
  HWND progress_ = nullptr;
  HWND rate_ = nullptr;
  HWND time_ = nullptr;
  HWND cancel_ = nullptr;
  bool cancelRequested_ = false;
  bool receiving_ = false;
  ULONGLONG lastPump_ = 0;
};

}  // namespace tervane
