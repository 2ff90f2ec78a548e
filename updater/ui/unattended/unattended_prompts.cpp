// The reader's questions answered with no user: Abort where offered, else No; passwords skipped.
#include "updater/ui/unattended/unattended_prompts.h"

#include <algorithm>

namespace tervane {

za::TModalResult UnattendedPrompts::Confirm(const std::string& text,
                                            const std::vector<za::TMsgButton>& buttons) {
  const bool failure =
      std::find(buttons.begin(), buttons.end(), za::TMsgButton::Abort) != buttons.end();
  out_ << text << (failure ? " -> Interrompi" : " -> No") << std::endl;
  return failure ? za::TModalResult::Abort : za::TModalResult::No;
}

bool UnattendedPrompts::AskPassword(const std::string& itemName, std::string&) {
  out_ << "Password per \"" << itemName << "\" -> non inserita" << std::endl;
  return false;
}

}  // namespace tervane
