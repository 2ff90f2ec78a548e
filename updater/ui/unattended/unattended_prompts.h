#pragma once

#include <ostream>

#include "archive/prompt.h"

namespace tervane {

// The archive reader's questions with nobody there: each is printed with its
// answer. A failure is aborted, an existing file is not overwritten, and an
// encrypted item whose password does not fit is skipped.
class UnattendedPrompts : public za::TZAPrompt {
 public:
  explicit UnattendedPrompts(std::ostream& out) : out_(out) {}

  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  bool AskPassword(const std::string& itemName, std::string& password) override;

 private:
  std::ostream& out_;
};

}  // namespace tervane
