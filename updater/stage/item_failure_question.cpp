// The question asked when an item fails, in the updater's words that name the item.
#include "updater/stage/item_failure_question.h"

#include <algorithm>

#include "updater/common/texts.h"

namespace tervane {

std::string itemFailureText(const std::string& item, const std::string& readerText,
                            bool retryOffered) {
  return texts::kItemFailedBefore + item + texts::kItemFailedAfter +
         (retryOffered ? texts::kItemFailedRetry : texts::kItemFailedNoRetry) + "\n" +
         texts::kDetail + readerText;
}

za::TModalResult ItemFailureQuestion::Confirm(const std::string& text,
                                              const std::vector<za::TMsgButton>& buttons) {
  const auto offered = [&](za::TMsgButton b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
  };
  if (!offered(za::TMsgButton::Abort)) return asked_.Confirm(text, buttons);
  return asked_.Confirm(itemFailureText(item_, text, offered(za::TMsgButton::Retry)), buttons);
}

}  // namespace tervane
