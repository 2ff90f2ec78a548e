#pragma once

#include <windows.h>

#include <string>

namespace tervane {

// The updater's message and error boxes, on top and modal to `owner` (which
// may be null): plain text, the application's title, a single OK.
void showMessageBox(HWND owner, const std::string& text);
void showErrorBox(HWND owner, const std::string& text);

// MessageBoxW over `owner`, which stays as enabled or disabled as it was
// (the box enables its owner when it goes); answers the button chosen.
int modalBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);

}  // namespace tervane
