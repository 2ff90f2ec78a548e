// The question asked when an item fails, in the updater's words that name the item.
#include "updater/stage/item_failure_question.h"

#include <algorithm>

#include "updater/common/texts.h"

namespace tervane {

// Sentence around the item name, the retry or no-retry clause, then the detail line with the
// reader's cause.
std::string itemFailureText(const std::string& item, const std::string& cause, bool retryOffered) {
  return texts::kItemFailedBefore + item + texts::kItemFailedAfter +
         (retryOffered ? texts::kItemFailedRetry : texts::kItemFailedNoRetry) + "\n" +
         texts::kDetail + cause;
}

// Only a question that offers Abort is taken for the item failure and reworded; the buttons go
// through as given, so the answer stays the reader's own.
za::TModalResult ItemFailureQuestion::Confirm(const std::string& text,
                                              const std::vector<za::TMsgButton>& buttons) {
  const auto offered = [&](za::TMsgButton b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
  };
  if (!offered(za::TMsgButton::Abort)) return asked_.Confirm(text, buttons);
  // Set before asking, so it stays true even if the prompt throws.
  failureAsked_ = true;
  return asked_.Confirm(itemFailureText(item_, cause_, offered(za::TMsgButton::Retry)), buttons);
}

}  // namespace tervane
