#pragma once

#include <string>
#include <utility>
#include <vector>

#include "archive/prompt.h"

namespace tervane {

// The reader's question about an item it could not extract names no item and
// speaks English; the updater asks it in Italian first, naming the item and
// saying what the answers mean for the update, the reader's own text
// following as the detail. Every other question passes through unchanged.
class ItemFailureQuestion : public za::TZAPrompt {
 public:
  ItemFailureQuestion(za::TZAPrompt& asked, std::string item)
      : asked_(asked), item_(std::move(item)) {}

  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  bool AskPassword(const std::string& itemName, std::string& password) override {
    return asked_.AskPassword(itemName, password);
  }

 private:
  za::TZAPrompt& asked_;
  std::string item_;
};

// The question's text: the Italian sentence, then the reader's text.
std::string itemFailureText(const std::string& item, const std::string& readerText,
                            bool retryOffered);

}  // namespace tervane
