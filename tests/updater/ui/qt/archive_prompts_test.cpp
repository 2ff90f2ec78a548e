/*
 * Drives QtArchivePrompts' real modal dialogs. Before each blocking call, a zero-delay timer is
 * queued; it runs inside the dialog's own event loop, finds the modal window, checks it and
 * presses a button, which lets the call return. The tests cover the button sets and results of
 * Confirm, the password dialog's entry and its OK and Cancel, and the "wrong password" label on a
 * repeated request. They also cover the dialog's layout. main picks the offscreen platform unless
 * one is already set.
 */
#include "updater/ui/qt/archive_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace tervane {
namespace {

// Runs act on the modal window once it is up.
void WhenModalShows(std::function<void(QWidget*)> act) {
  // If no modal window is up yet when the timer fires, it queues itself again rather than waiting.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return WhenModalShows(act);
    act(modal);
  });
}

QAbstractButton* ButtonTexted(QWidget* window, const QString& text) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // Mnemonic markers are removed, so a button labelled "&Riprova" matches "Riprova".
    if (button->text().remove('&') == text) return button;
  }
  return nullptr;
}

// Each case asks Confirm for some buttons, presses the one with the given label and expects the
// matching result.
TEST(QtArchivePromptsTest, ConfirmShowsTheTextWithTheAskedButtons) {
  const struct {
    std::vector<za::TMsgButton> buttons;
    QString press;
    za::TModalResult result;
  } cases[] = {
      {{za::TMsgButton::Abort, za::TMsgButton::Retry, za::TMsgButton::Ignore},
       "Riprova",
       za::TModalResult::Retry},
      {{za::TMsgButton::Abort, za::TMsgButton::Ignore}, "Interrompi", za::TModalResult::Abort},
      {{za::TMsgButton::Yes, za::TMsgButton::No, za::TMsgButton::NoToAll, za::TMsgButton::YesToAll},
       "No a tutti",
       za::TModalResult::NoToAll},
  };
  for (const auto& c : cases) {
    QStringList shown;
    WhenModalShows([&](QWidget* box) {
      for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        shown << b->text().remove('&');
      EXPECT_EQ(box->windowTitle(), "Conferma");
      EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), "Overwrite file \"a\" with \"b\"");
      ASSERT_NE(ButtonTexted(box, c.press), nullptr) << c.press.toStdString();
      ButtonTexted(box, c.press)->click();
    });
    EXPECT_EQ(QtArchivePrompts().Confirm("Overwrite file \"a\" with \"b\"", c.buttons), c.result);
    // Every button found in the box is counted, so the box must show exactly the buttons asked
    // for.
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(c.buttons.size()))
        << shown.join(",").toStdString();
  }
}

TEST(QtArchivePromptsTest, PasswordDialogAnswersTheTypedTextOrSkips) {
  // Starts non-empty. OK must replace it with the typed text, and the cancelled request below must
  // leave that text as it is.
  std::string password = "kept";
  WhenModalShows([](QWidget* w) {
    auto* dialog = static_cast<PasswordDialog*>(w);
    EXPECT_EQ(dialog->windowTitle(), "Password per \"bin/tervane.exe\"");
    EXPECT_EQ(dialog->Entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->Entry()->maxLength(), 255);
    EXPECT_TRUE(dialog->OkButton()->isDefault());
    ASSERT_FALSE(dialog->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(dialog->findChildren<QLabel*>().front()->text(), "Inserire la password:");
    // Text set past the limit is cut: 300 characters become 255.
    dialog->Entry()->setText(QString(300, 'x'));
    EXPECT_EQ(dialog->Entry()->text().size(), 255);
    dialog->Entry()->setText("s3cret");
    dialog->OkButton()->click();
  });
  EXPECT_TRUE(QtArchivePrompts().AskPassword("bin/tervane.exe", password));
  EXPECT_EQ(password, "s3cret");

  WhenModalShows([](QWidget* w) { static_cast<PasswordDialog*>(w)->CancelButton()->click(); });
  EXPECT_FALSE(QtArchivePrompts().AskPassword("bin/tervane.exe", password));
  EXPECT_EQ(password, "s3cret");
}

// A second request for the same item follows a password that did not fit;
// one for another item, or after a cancel, does not.
TEST(QtArchivePromptsTest, ARepeatedRequestSaysThePasswordWasWrong) {
  const struct {
    std::vector<std::string> items;  // asked in turn, the last one's label is checked
    bool cancelBeforeLast;
    bool wrong;
  } cases[] = {
      {{"a.txt"}, false, false},
      {{"a.txt", "a.txt"}, false, true},
      {{"a.txt", "a.txt", "a.txt"}, false, true},
      {{"a.txt", "b.txt"}, false, false},
      {{"a.txt", "a.txt"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.size());
    QtArchivePrompts prompts;
    std::string password;
    for (size_t i = 0; i < c.items.size(); ++i) {
      const bool last = i + 1 == c.items.size();
      // Cancel is pressed on the second-to-last request. For {"a.txt", "a.txt"} with
      // cancelBeforeLast, i = 0 gives 0 + 2 == 2 and cancels. Then i = 1 is last, and its label
      // must not say the password was wrong.
      const bool cancel = c.cancelBeforeLast && i + 2 == c.items.size();
      QString label;
      WhenModalShows([&](QWidget* w) {
        auto* dialog = static_cast<PasswordDialog*>(w);
        label = dialog->findChildren<QLabel*>().front()->text();
        (cancel ? dialog->CancelButton() : dialog->OkButton())->click();
      });
      // The result is not checked; only the label shown by the dialog matters here.
      prompts.AskPassword(c.items[i], password);
      if (last) {
        EXPECT_EQ(label.startsWith("Password errata"), c.wrong) << label.toStdString();
      }
    }
  }
}

// Only relative positions and sizes are compared, so the checks hold whatever absolute geometry
// the style and font produce.
TEST(QtArchivePromptsTest, PasswordDialogKeepsItsProportions) {
  PasswordDialog dialog("x", true);
  const auto* ok = dialog.OkButton();
  const auto* cancel = dialog.CancelButton();
  EXPECT_EQ(ok->y(), cancel->y());
  EXPECT_LT(ok->x(), cancel->x());
  EXPECT_EQ(ok->size(), cancel->size());
  EXPECT_LT(cancel->geometry().right(), dialog.width());
  EXPECT_LT(dialog.Entry()->geometry().bottom(), ok->y());
  EXPECT_GT(dialog.width(), dialog.height());
}

}  // namespace
}  // namespace tervane

int main(int argc, char** argv) {
  // The widgets are driven for real, on the platform that needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication reads the platform variable when it is built, so the variable is set first. This
  // one application serves every test and must exist before any widget.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
