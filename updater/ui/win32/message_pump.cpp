// Waiting window messages handled inside a long step, the end of the program kept for the main
// loop.
#include "updater/ui/win32/message_pump.h"

#include <windows.h>

namespace tervane {

void pumpWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace tervane
