#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tervane {

// The archive password dialog, modal over `owner` (which may be null and
// stays as enabled or disabled as it was): caption "Password per "<name>"",
// the label "Inserire la password:" (or, asked again, that the password was
// wrong), a masked entry of at most 255 characters, OK (default, Enter) and
// "Annulla" (Esc). Answers the password in UTF-8, or nothing when cancelled.
std::optional<std::string> askPassword(HWND owner, const std::string& itemName, bool wrongBefore);

// The entry's control identifier, for whoever drives the dialog.
inline constexpr int kPasswordEntryId = 100;

}  // namespace tervane
