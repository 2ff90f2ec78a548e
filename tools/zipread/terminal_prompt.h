#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/prompt.h"
#include "tools/zipread/progress_bar.h"

namespace zipread {

// The longest password taken, in bytes: what the reader's password dialog
// takes, typed on the terminal or read from a password file.
constexpr size_t kLongestPassword = 255;

// The reader's questions asked on the terminal. When standard input is not a
// terminal nobody can answer: every box counts as closed without a choice
// and every password request as cancelled, so unattended runs never block.
class TerminalPrompt : public za::TZAPrompt {
 public:
  // The answers to the question about an existing file, as unzip offers
  // them: this one, none of the rest, all of the rest, or another name.
  enum class ReplaceAnswer { Yes, No, All, None, Rename };

  explicit TerminalPrompt(std::FILE* out = stderr) : out_(out) {}

  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  bool AskPassword(const std::string& itemName, std::string& password) override;
  // "replace PATH? [y]es, [n]o, [A]ll, [N]one, [r]ename: ", asked until the
  // answer is one of them; None at the end of input or without a terminal.
  ReplaceAnswer AskReplace(const std::string& path);
  // "new name: ", asked until a name is typed; false at the end of input.
  bool AskNewName(std::string& name);

  // True when a person can answer: standard input is a terminal.
  bool CanAsk() const;
  // The progress bar drawn on the same output, whose line a question ends
  // first; not owned, nullptr for none.
  void SetProgressBar(ProgressBar* bar) { bar_ = bar; }

  // The button an answer names: its label ("no to all") or, when no other
  // button starts with the same letter, that letter; None when it names none.
  static za::TModalResult ButtonOfAnswer(const std::string& answer,
                                         const std::vector<za::TMsgButton>& buttons);

 private:
  std::FILE* out_;
  ProgressBar* bar_ = nullptr;
};

}  // namespace zipread
