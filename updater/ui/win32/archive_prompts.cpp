// The archive reader's questions in system message boxes, with only the
// buttons it offers, named in Italian, and its password dialog.
#include "updater/ui/win32/archive_prompts.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "updater/common/texts.h"
#include "updater/platform/wide_text.h"
#include "updater/ui/win32/message_boxes.h"
#include "updater/ui/win32/password_dialog.h"

namespace tervane {
namespace {

HHOOK boxHook = nullptr;
bool retryHidden = false;

// The system's buttons speak the system's language; the question is Italian
// and names its buttons.
void nameButtons(HWND box) {
  const std::pair<int, const char*> names[] = {
      {IDYES, texts::kButtonYes},       {IDNO, texts::kButtonNo},
      {IDABORT, texts::kButtonAbort},   {IDRETRY, texts::kButtonRetry},
      {IDIGNORE, texts::kButtonIgnore},
  };
  for (const auto& [id, name] : names)
    if (HWND button = GetDlgItem(box, id)) SetWindowTextW(button, wideFromUtf8(name).c_str());
}

// Names the box's buttons, and hides its Retry button when not offered, as
// the box is about to show.
LRESULT CALLBACK prepareBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wParam);
    nameButtons(box);
    if (HWND retry = GetDlgItem(box, IDRETRY); retry && retryHidden) {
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
  retryHidden = failure && !offers(za::TMsgButton::Retry);
  boxHook = SetWindowsHookExW(WH_CBT, prepareBox, nullptr, GetCurrentThreadId());
  const int answer = modalBox(owner_, text, texts::kConfirmCaption, kind | MB_ICONQUESTION);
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
