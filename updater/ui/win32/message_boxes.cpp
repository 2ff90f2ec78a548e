// The updater's message and error boxes through the system's MessageBoxW.
#include "updater/ui/win32/message_boxes.h"

#include "updater/common/texts.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// Every box shown through here carries the application's title and a single OK; `icon` adds only
// the picture, 0 for none.
void showBox(HWND owner, const std::string& text, UINT icon) {
  modalBox(owner, text, texts::kApplicationTitle, MB_OK | icon);
}

}  // namespace

int modalBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
  // A handle to a window that no longer exists counts as no owner, and with no owner the box is
  // made task-modal below.
  if (owner && !IsWindow(owner)) owner = nullptr;
  // Read before the box opens, since closing the box enables its owner.
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  const int answer =
      MessageBoxW(owner, wideFromUtf8(text).c_str(), wideFromUtf8(caption).c_str(),
                  flags | MB_TOPMOST | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL));
  if (owner && !ownerEnabled) EnableWindow(owner, FALSE);
  return answer;
}

void showMessageBox(HWND owner, const std::string& text) { showBox(owner, text, 0); }

void showErrorBox(HWND owner, const std::string& text) { showBox(owner, text, MB_ICONERROR); }

}  // namespace tervane
