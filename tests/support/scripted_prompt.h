#pragma once

#include <deque>
#include <string>
#include <vector>

#include "archive/prompt.h"

namespace za::test {

// A prompt that answers from a script and records what it was asked.
class ScriptedPrompt : public TZAPrompt {
 public:
  struct Question {
    std::string text;
    std::vector<TMsgButton> buttons;
  };

  std::deque<TModalResult> answers;   // None once the script runs out
  std::deque<std::string> passwords;  // a missing entry cancels
  std::vector<Question> questions;
  std::vector<std::string> passwordRequests;

  TModalResult Confirm(const std::string& text, const std::vector<TMsgButton>& buttons) override {
    questions.push_back({text, buttons});
    if (answers.empty()) return TModalResult::None;
    const TModalResult answer = answers.front();
    answers.pop_front();
    return answer;
  }

  bool AskPassword(const std::string& itemName, std::string& password) override {
    passwordRequests.push_back(itemName);
    if (passwords.empty()) return false;
    password = passwords.front();
    passwords.pop_front();
    return true;
  }
};

}  // namespace za::test
