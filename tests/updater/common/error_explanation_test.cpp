/*
 * Checks explainedError. Each exception type maps to a fixed sentence from texts. Then come a
 * newline, texts::kDetail and the exception's what(). When that text contains the password passed
 * in, texts::kMessageWithSecret replaces it.
 */
#include "updater/common/error_explanation.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

#include "archive/errors.h"
#include "updater/app/settings.h"
#include "updater/common/texts.h"
#include "updater/flow/database_error.h"

namespace tervane {
namespace {

// Each kind of error opens with the sentence that says what happened and
// what to do; its own text follows unchanged, unless it holds the password.
TEST(ErrorExplanationTest, TheSentenceComesFirstAndTheDetailAsItIs) {
  // Each case throws from raise and lists the opening sentence and the detail expected after
  // kDetail.
  const struct {
    std::function<void()> raise;
    const char* sentence;
    const char* detail;
  } cases[] = {
      {[] { throw DatabaseError("Can't connect to server on '127.0.0.1' (115)", 2002); },
       texts::kDatabaseFailed, "Can't connect to server on '127.0.0.1' (115)"},
      {[] { throw SettingsError("updater.ini, riga 3: attesa una riga chiave = valore"); },
       texts::kSettingsUnusable, "updater.ini, riga 3: attesa una riga chiave = valore"},
      {[] { throw za::EReadError(); }, texts::kArchiveFailed, "Stream read error"},
      {[] {
         // The expected detail is what() of std::system_error, which adds the description of
         // ENOENT after the given text.
         throw std::system_error(ENOENT, std::generic_category(), "Cannot change to folder x");
       },
       texts::kFileOperationFailed, "Cannot change to folder x: No such file or directory"},
      {[] { throw std::runtime_error("boom"); }, texts::kUnexpectedError, "boom"},
      {[] { throw DatabaseError("Access denied (password: s3cret)"); }, texts::kDatabaseFailed,
       texts::kMessageWithSecret},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& error) {
      // "s3cret" is passed as the password. Only the last case's message contains it, so only that
      // detail is replaced.
      EXPECT_EQ(explainedError(error, "s3cret"),
                std::string(c.sentence) + "\n" + texts::kDetail + c.detail);
    }
  }
}

}  // namespace
}  // namespace tervane
