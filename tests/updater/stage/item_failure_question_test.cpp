/*
 * Checks ItemFailureQuestion, which stands between the archive reader's questions and a prompt,
 * and itemFailureText, which builds the reworded question. The first test puts one reader text
 * through three button sets and compares what the scripted prompt was shown. The second checks the
 * text's opening, its closing detail line, and whether Riprova appears.
 */
#include "updater/stage/item_failure_question.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_prompt.h"

namespace tervane {
namespace {

using za::TMsgButton;

// The failure question is reworded with the item's name and the reader's
// cause (without its question's guess at a full disk), offering only the
// buttons it has; the overwrite question and the answers pass through.
TEST(ItemFailureQuestionTest, OnlyTheFailureQuestionIsReworded) {
  // The reader's question is this cause plus a disk-full guess; the rewording keeps the cause and
  // drops the guess.
  const std::string cause = "Invalid size or check sum of file - Native error: 00008";
  const std::string reader = cause + ". File processing error, possibly disk is full";
  // shown is the exact text the prompt must receive, and failureAsked says whether the question
  // counts as the failure question.
  const struct {
    std::vector<TMsgButton> buttons;
    std::string shown;
    bool failureAsked;
  } cases[] = {
      {{TMsgButton::Abort, TMsgButton::Retry, TMsgButton::Ignore},
       itemFailureText("doc/a.txt", cause, true),
       true},
      {{TMsgButton::Abort, TMsgButton::Ignore}, itemFailureText("doc/a.txt", cause, false), true},
      {{TMsgButton::Yes, TMsgButton::No, TMsgButton::NoToAll, TMsgButton::YesToAll}, reader, false},
  };
  // Each case gets a fresh prompt whose one answer, Ignore, must come back unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    za::test::ScriptedPrompt asked;
    asked.answers = {za::TModalResult::Ignore};
    ItemFailureQuestion question(asked, "doc/a.txt", cause);
    EXPECT_EQ(question.Confirm(reader, c.buttons), za::TModalResult::Ignore);
    ASSERT_EQ(asked.questions.size(), 1u);
    EXPECT_EQ(asked.questions[0].text, c.shown);
    // The disk-full guess is missing exactly when the text was reworded, that is for the two Abort
    // sets. The Yes/No overwrite set gets the reader's text untouched.
    EXPECT_EQ(asked.questions[0].text.find("possibly disk is full") == std::string::npos,
              c.failureAsked);
    EXPECT_EQ(asked.questions[0].buttons, c.buttons);
    EXPECT_EQ(question.asked(), c.failureAsked);
  }
}

TEST(ItemFailureQuestionTest, TheTextNamesTheItemAndOffersRetryOnlyWhenItIsThere) {
  const std::string withRetry = itemFailureText("doc/a.txt", "reader's text", true);
  const std::string withoutRetry = itemFailureText("doc/a.txt", "reader's text", false);
  for (const std::string& text : {withRetry, withoutRetry}) {
    // rfind from position 0 tests a prefix: every text starts by naming the item in quotes.
    EXPECT_EQ(text.rfind("Il file \"doc/a.txt\"", 0), 0u) << text;
    // Every text ends with the reader's text on its own Dettaglio line.
    EXPECT_EQ(text.substr(text.size() - std::string("\nDettaglio: reader's text").size()),
              "\nDettaglio: reader's text");
  }
  // Riprova appears only when Retry is among the buttons.
  EXPECT_NE(withRetry.find("Riprova"), std::string::npos);
  EXPECT_EQ(withoutRetry.find("Riprova"), std::string::npos);
}

}  // namespace
}  // namespace tervane
