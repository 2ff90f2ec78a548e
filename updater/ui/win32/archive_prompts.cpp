// The archive reader's questions in system message boxes, with only the
// buttons it offers, and its password dialog.
#include "updater/ui/win32/archive_prompts.h"

#include <windows.h>

#include <algorithm>

#include "updater/ui/win32/message_boxes.h"
#include "updater/ui/win32/password_dialog.h"

namespace tervane {
namespace {

HHOOK boxHook = nullptr;
bool retryHidden = false;

// Hides the box's Retry button once the box is about to show.
LRESULT CALLBACK hideRetry(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && retryHidden) {
    const auto box = reinterpret_cast<HWND>(wParam);
    if (HWND retry = GetDlgItem(box, IDRETRY)) {
      ShowWindow(retry, SW_HIDE);
      EnableWindow(retry, FALSE);
    }
    retryHidden = false;
  }
  return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

za::TModalResult Win32ArchivePrompts::Confirm(const std::string& text,
                                              const std::vector<za::TMsgButton>& buttons) {
  auto offers = [&](za::TMsgButton b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
  };
  lastPasswordItem_.reset();
  const bool failure = offers(za::TMsgButton::Abort);
  UINT kind = failure ? MB_ABORTRETRYIGNORE : MB_YESNO;
  if (failure && !offers(za::TMsgButton::Retry)) {
    retryHidden = true;
    boxHook = SetWindowsHookExW(WH_CBT, hideRetry, nullptr, GetCurrentThreadId());
  }
  const int answer = modalBox(owner_, text, "Confirm", kind | MB_ICONQUESTION);
  if (boxHook) {
    UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
  }
  retryHidden = false;
  switch (answer) {
    case IDYES:
      return za::TModalResult::Yes;
    case IDNO:
      return za::TModalResult::No;
    case IDABORT:
      return za::TModalResult::Abort;
    case IDRETRY:
      return za::TModalResult::Retry;
    case IDIGNORE:
      return za::TModalResult::Ignore;
  }
  return za::TModalResult::None;
}

bool Win32ArchivePrompts::AskPassword(const std::string& itemName, std::string& password) {
  // The reader asks for the same item again only when the password given
  // did not fit it.
  const bool again = lastPasswordItem_ == itemName;
  lastPasswordItem_.reset();
  std::optional<std::string> entered = askPassword(owner_, itemName, again);
  if (!entered) return false;
  lastPasswordItem_ = itemName;
  password.swap(*entered);
  return true;
}

}  // namespace tervane
