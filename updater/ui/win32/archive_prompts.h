#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "archive/prompt.h"

namespace tervane {

// The archive reader's questions as system message boxes over the main
// window, captioned and with its buttons named in Italian. A box offers
// only the reader's buttons, from the system's set: Abort, Retry and Ignore
// for a failed item (Retry hidden when not offered); Yes and No for a file
// in the way (its "to all" answers are not offered). A password is asked in the password dialog; a
// second request in a row for the same item says that the password given was wrong.
class Win32ArchivePrompts : public za::TZAPrompt {
 public:
  void setOwner(HWND owner) { owner_ = owner; }
  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  bool AskPassword(const std::string& itemName, std::string& password) override;

 private:
  HWND owner_ = nullptr;
  std::optional<std::string> lastPasswordItem_;  // answered by the last request
};

}  // namespace tervane
