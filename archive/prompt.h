#pragma once

#include <string>
#include <vector>

namespace za {

// Buttons of the reader's message boxes and the answer they give.
enum class TMsgButton { Yes, No, Abort, Retry, Ignore, NoToAll, YesToAll };
enum class TModalResult { None, Yes, No, Abort, Retry, Ignore, NoToAll, YesToAll, Ok, Cancel };

// The reader's questions to a person, supplied by the host program: terminal
// prompts in zipread, Qt dialogs in the updater, a scripted answerer in tests.
// Texts are UTF-8. Every call may block until it is answered.
class TZAPrompt {
 public:
  virtual ~TZAPrompt() = default;

  // A confirmation message box with the given buttons. None stands for a box
  // closed without choosing a button.
  virtual TModalResult Confirm(const std::string& text, const std::vector<TMsgButton>& buttons) = 0;

  // The password dialog for one item. Answers false when the person cancels.
  virtual bool AskPassword(const std::string& itemName, std::string& password) = 0;
};

// The answerer used when the host installs none: nobody is there to ask, so
// every box is closed without a choice and every password request cancelled.
class TZANoPrompt : public TZAPrompt {
 public:
  TModalResult Confirm(const std::string&, const std::vector<TMsgButton>&) override {
    return TModalResult::None;
  }
  bool AskPassword(const std::string&, std::string&) override { return false; }
};

}  // namespace za
