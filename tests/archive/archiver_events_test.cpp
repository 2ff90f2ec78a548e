// Event dispatch of the archive component and the failure decision.
#include <gtest/gtest.h>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "tests/support/scripted_prompt.h"

namespace za::test {
namespace {

// Item failures that may be retried get all three buttons. Others get only Abort and Ignore.
const std::vector<TMsgButton> kAbortRetryIgnore{TMsgButton::Abort, TMsgButton::Retry,
                                                TMsgButton::Ignore};
const std::vector<TMsgButton> kAbortIgnore{TMsgButton::Abort, TMsgButton::Ignore};

// One failure, the answer the prompt gives and the expected outcome. An empty text means no box
// should be shown at all.
struct FailureCase {
  int32_t nativeError;
  TModalResult answer;
  TZAAction expected;
  std::string text;  // the box's text; empty: no box
  std::vector<TMsgButton> buttons;
};

TEST(DoProcessFileFailureTest, WithoutAHandlerAMessageBoxDecides) {
  const std::string message =
      "za: Invalid size or check sum of file or unsupported compression format - Native error: "
      "00008";
  // The disk-full hint is appended only for the retryable error in these cases.
  const std::string diskFull = message + ". File processing error, possibly disk is full";
  // An unanswered box (None) and Cancel both end as fxaAbort. neVolumeOpenAborted aborts even
  // though Ignore is queued, because no box is shown.
  const FailureCase cases[] = {
      {neEntryDataInvalid, TModalResult::Retry, fxaRetry, diskFull, kAbortRetryIgnore},
      {neEntryDataInvalid, TModalResult::Ignore, fxaIgnore, diskFull, kAbortRetryIgnore},
      {neEntryDataInvalid, TModalResult::Abort, fxaAbort, diskFull, kAbortRetryIgnore},
      {neEntryDataInvalid, TModalResult::None, fxaAbort, diskFull, kAbortRetryIgnore},
      {neFileNameTooLong, TModalResult::Ignore, fxaIgnore, message, kAbortIgnore},
      {neFileNameTooLong, TModalResult::Cancel, fxaAbort, message, kAbortIgnore},
      {neVolumeOpenAborted, TModalResult::Ignore, fxaAbort, "", {}},
  };
  for (const FailureCase& c : cases) {
    ScriptedPrompt prompt;
    prompt.answers.push_back(c.answer);
    TZipArchive za;
    za.SetPrompt(&prompt);
    // Starts as fxaRetry, so the abort and ignore rows show that the call wrote the action.
    TZAAction action = fxaRetry;
    za.DoProcessFileFailure(u"a/b.txt", poExtract, c.nativeError, ErrorCodeOf(c.nativeError),
                            u"za: Invalid size or check sum of file or unsupported compression "
                            u"format - Native error: 00008",
                            action);
    // The native error is streamed so a failing row can be told apart.
    EXPECT_EQ(action, c.expected) << c.nativeError;
    if (c.text.empty()) {
      EXPECT_TRUE(prompt.questions.empty());
    } else {
      ASSERT_EQ(prompt.questions.size(), 1u);
      EXPECT_EQ(prompt.questions[0].text, c.text);
      EXPECT_EQ(prompt.questions[0].buttons, c.buttons);
    }
  }
}

// The handler never writes the action, yet the result is fxaIgnore from a starting fxaAbort. So
// the call sets Ignore before running the handler, and the prompt is never used.
TEST(DoProcessFileFailureTest, AHandlerDecidesAloneAndUntouchedMeansIgnore) {
  ScriptedPrompt prompt;
  TZipArchive za;
  za.SetPrompt(&prompt);
  std::u16string seenName, seenMessage;
  int32_t seenNative = 0, seenCode = 0;
  za.OnProcessFileFailure = [&](TComponent* sender, const std::u16string& name,
                                TZAProcessOperation operation, int32_t native, int32_t code,
                                const std::u16string& text, TZAAction&) {
    EXPECT_EQ(sender, &za);
    EXPECT_EQ(operation, poExtract);
    seenName = name, seenNative = native, seenCode = code, seenMessage = text;
  };
  TZAAction action = fxaAbort;
  // The code 24 reaches the handler unchanged. It is not recomputed from the native error.
  za.DoProcessFileFailure(u"x", poExtract, neVolumeOpenAborted, 24, u"m", action);
  EXPECT_EQ(action, fxaIgnore);
  EXPECT_EQ(seenName, u"x");
  EXPECT_EQ(seenNative, neVolumeOpenAborted);
  EXPECT_EQ(seenCode, 24);
  EXPECT_EQ(seenMessage, u"m");
  EXPECT_TRUE(prompt.questions.empty());
}

// No prompt is set, so no box can answer and the result is Abort even though it started as Ignore.
TEST(DoProcessFileFailureTest, WithoutAPromptNobodyAnswersAndTheOperationStops) {
  TZipArchive za;
  TZAAction action = fxaIgnore;
  za.DoProcessFileFailure(u"x", poExtract, neEntryDataInvalid, 4, u"m", action);
  EXPECT_EQ(action, fxaAbort);
}

// YesToAll and NoToAll also change OverwriteMode, so later items are decided without a box. Yes,
// No and an unanswered box leave it at omPrompt.
TEST(DoConfirmOverwriteTest, TheAnswerMaySetTheOverwriteModeForLaterItems) {
  const struct {
    TModalResult answer;
    bool confirm;
    TZAOverwriteMode mode;
  } cases[] = {{TModalResult::Yes, true, omPrompt},
               {TModalResult::No, false, omPrompt},
               {TModalResult::NoToAll, false, omNever},
               {TModalResult::YesToAll, true, omAlways},
               {TModalResult::None, false, omPrompt}};
  for (const auto& c : cases) {
    ScriptedPrompt prompt;
    prompt.answers.push_back(c.answer);
    TZipArchive za;
    za.SetPrompt(&prompt);
    za.Options.OverwriteMode = omPrompt;
    std::u16string dest = u"C:\\dest\\a.txt";
    // Starts as the opposite of the expected answer, so every row shows the call wrote it.
    bool confirm = !c.confirm;
    za.DoConfirmOverwrite(u"a.txt", dest, confirm);
    EXPECT_EQ(confirm, c.confirm);
    EXPECT_EQ(za.Options.OverwriteMode, c.mode);
    ASSERT_EQ(prompt.questions.size(), 1u);
    // The destination path comes first in the text, then the item's name.
    EXPECT_EQ(prompt.questions[0].text, "Overwrite file \"C:\\dest\\a.txt\" with \"a.txt\"");
    EXPECT_EQ(prompt.questions[0].buttons,
              (std::vector<TMsgButton>{TMsgButton::Yes, TMsgButton::No, TMsgButton::NoToAll,
                                       TMsgButton::YesToAll}));
  }
}

// Forward slashes become backslashes before a handler sees the name, and the cancel flag the
// handler sets comes back to the caller.
TEST(EventDispatchTest, NamesReachHandlersWithBackslashes) {
  TZipArchive za;
  std::u16string progressName;
  za.OnFileProgress = [&](TComponent*, const std::u16string& name, double, TZAProcessOperation,
                          TZAProgressPhase, bool& cancel) {
    progressName = name;
    cancel = true;
  };
  bool cancel = false;
  za.DoFileProgress(u"a/b/c.txt", poExtract, 50.0, ppProcess, cancel);
  EXPECT_EQ(progressName, u"a\\b\\c.txt");
  EXPECT_TRUE(cancel);

  std::u16string name = u"a/b.txt";
  uint32_t attr = 0x20;
  // The name is converted in place even when no handler is set.
  za.DoExtractFile(name, attr, "comment");  // no handler: the name still changes
  EXPECT_EQ(name, u"a\\b.txt");
  za.OnExtractFile = [](TComponent*, std::u16string& n, uint32_t& a, const std::string& c) {
    EXPECT_EQ(c, "comment");
    n += u".new";
    a = 1;
  };
  name = u"x/y";
  za.DoExtractFile(name, attr, "comment");
  // The handler gets the already converted name, and its changes to name and attributes are kept.
  EXPECT_EQ(name, u"x\\y.new");
  EXPECT_EQ(attr, 1u);
}

// With no handlers, the progress calls clear their cancel flags, while confirmation and disk-full
// set theirs to true.
TEST(EventDispatchTest, DefaultAnswersWithoutHandlers) {
  TZipArchive za;
  bool flag = true;
  za.DoOverallProgress(poExtract, ppStart, 0.0, flag);
  EXPECT_FALSE(flag);
  flag = true;
  za.DoFileProgress(u"a", poExtract, 0.0, ppStart, flag);
  EXPECT_FALSE(flag);
  flag = true;
  za.DoCopyTempFileProgress(0.0, ppStart, flag);
  EXPECT_FALSE(flag);
  flag = false;
  za.DoConfirmProcessFile(u"a", poExtract, flag);
  EXPECT_TRUE(flag);
  flag = false;
  za.DoDiskFull(0, u"v", flag);
  EXPECT_TRUE(flag);
}

// The handler always sees confirm as true and cancel as false, whatever the caller passed in.
TEST(EventDispatchTest, HandlersGetTheirStartingValues) {
  TZipArchive za;
  za.OnConfirmProcessFile = [](TComponent*, const std::u16string&, TZAProcessOperation,
                               bool& confirm) { EXPECT_TRUE(confirm); };
  bool confirm = false;
  za.DoConfirmProcessFile(u"a", poExtract, confirm);
  EXPECT_TRUE(confirm);

  int32_t volume = -1;
  za.OnDiskFull = [&](TComponent*, int32_t number, const std::u16string&, bool& cancel) {
    EXPECT_FALSE(cancel);
    volume = number;
  };
  bool cancel = true;
  za.DoDiskFull(3, u"v", cancel);
  // The handler receives one more than the number passed: 3 becomes 4.
  EXPECT_EQ(volume, 4);
  EXPECT_FALSE(cancel);
}

// The script holds one password, so the first call takes it and the second finds none.
TEST(DoPasswordTest, ThePasswordDialogReplacesThePasswordOrSkips) {
  ScriptedPrompt prompt;
  prompt.passwords.push_back("secret");
  TZipArchive za;
  za.SetPrompt(&prompt);
  std::string password = "old";
  bool skip = true;
  za.DoPassword(u"dir/file.txt", password, skip);
  EXPECT_EQ(password, "secret");
  EXPECT_FALSE(skip);
  // With no answer the call skips and leaves the earlier password as it was.
  za.DoPassword(u"dir/file.txt", password, skip);  // the script has no answer: cancelled
  EXPECT_EQ(password, "secret");
  EXPECT_TRUE(skip);
  // The dialog is asked with the name as given, forward slashes included.
  EXPECT_EQ(prompt.passwordRequests, (std::vector<std::string>{"dir/file.txt", "dir/file.txt"}));
}

// A password handler answers alone, and the prompt's dialog is never opened.
TEST(DoPasswordTest, AHandlerAnswersInstead) {
  ScriptedPrompt prompt;
  TZipArchive za;
  za.SetPrompt(&prompt);
  za.OnPassword = [](TComponent*, const std::u16string& name, std::string& password, bool& skip) {
    EXPECT_EQ(name, u"f");
    password = "handler";
    skip = false;
  };
  std::string password;
  bool skip = true;
  za.DoPassword(u"f", password, skip);
  EXPECT_EQ(password, "handler");
  EXPECT_FALSE(skip);
  EXPECT_TRUE(prompt.passwordRequests.empty());
}

}  // namespace
}  // namespace za::test
