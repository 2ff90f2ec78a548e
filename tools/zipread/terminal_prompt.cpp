/*
 * Asks the archive reader's questions on the terminal and writes every prompt to out_. Confirm
 * prints the text with the buttons' labels and reads lines until ButtonOfAnswer maps one to a
 * button. AskReplace reads unzip-style answers through AnswerOfReplace, and AskPassword reads one
 * line and keeps at most kLongestPassword bytes of it. Each question first ends the progress bar's
 * line when a bar is set. Without an interactive standard input, or at end of input, a question
 * gives None or false instead of waiting.
 */
#include "tools/zipread/terminal_prompt.h"

#include <algorithm>
#include <cctype>

#include "archive/crypto/crypto_backend.h"
#include "tools/zipread/console.h"

namespace zipread {
namespace {

using za::TModalResult;
using za::TMsgButton;

const char* LabelOf(TMsgButton button) {
  switch (button) {
    case TMsgButton::Yes:
      return "yes";
    case TMsgButton::No:
      return "no";
    case TMsgButton::Abort:
      return "abort";
    case TMsgButton::Retry:
      return "retry";
    case TMsgButton::Ignore:
      return "ignore";
    case TMsgButton::NoToAll:
      return "no to all";
    case TMsgButton::YesToAll:
      return "yes to all";
  }
  return "";
}

TModalResult ResultOf(TMsgButton button) {
  switch (button) {
    case TMsgButton::Yes:
      return TModalResult::Yes;
    case TMsgButton::No:
      return TModalResult::No;
    case TMsgButton::Abort:
      return TModalResult::Abort;
    case TMsgButton::Retry:
      return TModalResult::Retry;
    case TMsgButton::Ignore:
      return TModalResult::Ignore;
    case TMsgButton::NoToAll:
      return TModalResult::NoToAll;
    case TMsgButton::YesToAll:
      return TModalResult::YesToAll;
  }
  return TModalResult::None;
}

// Lower-cases the text, then trims spaces, tabs, CR and LF at both ends, so " Yes\r\n" becomes
// "yes". A blank line has no first non-blank character and gives the empty string.
std::string Normalised(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// unzip's letters: "n" is this file, "N" all the rest; whole words are
// taken in any case.
bool AnswerOfReplace(const std::string& line, TerminalPrompt::ReplaceAnswer& answer) {
  using Answer = TerminalPrompt::ReplaceAnswer;
  const std::string word = Normalised(line);
  // Keeps the case and any leading blanks, and cuts only trailing whitespace. So "  n" is three
  // characters long and is no letter, while a blank line gives npos + 1 = 0, which is empty.
  const std::string typed = line.substr(0, line.find_last_not_of(" \t\r\n") + 1);
  const struct {
    const char* letters;  // the one-letter answers, case as typed
    const char* word;
    Answer answer;
  } answers[] = {{"yY", "yes", Answer::Yes},
                 {"n", "no", Answer::No},
                 {"A", "all", Answer::All},
                 {"N", "none", Answer::None},
                 {"rR", "rename", Answer::Rename}};
  // Letters are matched in the case typed and words after lower-casing. So "N" means None and "NO"
  // means No, while "a" matches nothing because only "A" is listed.
  for (const auto& a : answers) {
    const bool letter =
        typed.size() == 1 && std::string(a.letters).find(typed[0]) != std::string::npos;
    if (letter || word == a.word) {
      answer = a.answer;
      return true;
    }
  }
  return false;
}

}  // namespace

TModalResult TerminalPrompt::ButtonOfAnswer(const std::string& answer,
                                            const std::vector<TMsgButton>& buttons) {
  // A full label wins first. Otherwise a single letter is taken only when exactly one button
  // starts with it: with Yes and YesToAll, "y" matches two and gives None, while with Yes and No,
  // "n" gives No.
  const std::string wanted = Normalised(answer);
  if (wanted.empty()) return TModalResult::None;
  for (const TMsgButton button : buttons)
    if (wanted == LabelOf(button)) return ResultOf(button);
  if (wanted.size() != 1) return TModalResult::None;
  TModalResult match = TModalResult::None;
  int matches = 0;
  for (const TMsgButton button : buttons) {
    if (LabelOf(button)[0] != wanted[0]) continue;
    match = ResultOf(button);
    ++matches;
  }
  return matches == 1 ? match : TModalResult::None;
}

bool TerminalPrompt::CanAsk() const { return StandardInputIsInteractive(); }

TModalResult TerminalPrompt::Confirm(const std::string& text,
                                     const std::vector<TMsgButton>& buttons) {
  // Returns at once, printing nothing, when nobody can answer.
  if (!CanAsk()) return TModalResult::None;
  if (bar_) bar_->BreakLine();
  std::string choices;
  for (const TMsgButton button : buttons) {
    if (!choices.empty()) choices += ", ";
    choices += LabelOf(button);
  }
  // An answer that names no button asks the whole question again; only end of input leaves without
  // a choice.
  for (;;) {
    std::fprintf(out_, "%s\n[%s]? ", text.c_str(), choices.c_str());
    std::fflush(out_);
    std::string line;
    if (!ReadConsoleLine(line, true)) return TModalResult::None;
    const TModalResult result = ButtonOfAnswer(line, buttons);
    if (result != TModalResult::None) return result;
  }
}

TerminalPrompt::ReplaceAnswer TerminalPrompt::AskReplace(const std::string& path) {
  if (!CanAsk()) return ReplaceAnswer::None;
  if (bar_) bar_->BreakLine();
  for (;;) {
    std::fprintf(out_, "replace %s? [y]es, [n]o, [A]ll, [N]one, [r]ename: ", path.c_str());
    std::fflush(out_);
    std::string line;
    if (!ReadConsoleLine(line, true)) {
      std::fprintf(out_, "\n(end of input: none of the existing files is replaced)\n");
      return ReplaceAnswer::None;
    }
    ReplaceAnswer answer;
    if (AnswerOfReplace(line, answer)) return answer;
    std::fprintf(out_, "zipread: invalid answer [%s]\n", line.c_str());
  }
}

bool TerminalPrompt::AskNewName(std::string& name) {
  for (;;) {
    std::fprintf(out_, "new name: ");
    std::fflush(out_);
    if (!ReadConsoleLine(name, true)) return false;
    while (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) return true;
  }
}

bool TerminalPrompt::AskPassword(const std::string& itemName, std::string& password) {
  if (!CanAsk()) return false;
  if (bar_) bar_->BreakLine();
  std::string line;
  const bool answered = ReadConsoleLine(line, false, out_, "Password for \"" + itemName + "\": ");
  // Ends the prompt's line whether or not a line was read, so later output starts on its own line.
  std::fprintf(out_, "\n");
  // Keeps only the first kLongestPassword bytes, so a 300-byte line gives a 255-byte password.
  if (answered) password.assign(line, 0, kLongestPassword);
  // The local copy is wiped whether or not a password was taken.
  za::SecureWipe(line.data(), line.size());
  return answered;
}

}  // namespace zipread
