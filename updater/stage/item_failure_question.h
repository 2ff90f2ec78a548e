#pragma once

#include <string>
#include <utility>
#include <vector>

#include "archive/prompt.h"

namespace tervane {

// The reader's question about an item it could not extract names no item and
// speaks English; the updater asks it in Italian first, naming the item and
// saying what the answers mean for the update, the reader's cause following
// as the detail. Every other question passes through unchanged.
class ItemFailureQuestion : public za::TZAPrompt {
 public:
  // `cause` is the reader's message for the failure, without the guess at a
  // full disk that its own question adds.
  ItemFailureQuestion(za::TZAPrompt& asked, std::string item, std::string cause)
      : asked_(asked), item_(std::move(item)), cause_(std::move(cause)) {}

  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  bool AskPassword(const std::string& itemName, std::string& password) override {
    return asked_.AskPassword(itemName, password);
  }

  // Whether the failure question was put to the user.
  bool asked() const { return failureAsked_; }

 private:
  za::TZAPrompt& asked_;
  std::string item_;
  std::string cause_;
  bool failureAsked_ = false;
};

// The question's text: the Italian sentence, then the reader's cause.
std::string itemFailureText(const std::string& item, const std::string& cause, bool retryOffered);

}  // namespace tervane
