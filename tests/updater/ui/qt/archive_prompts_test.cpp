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
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return WhenModalShows(act);
    act(modal);
  });
}

QAbstractButton* ButtonTexted(QWidget* window, const QString& text) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->text().remove('&') == text) return button;
  }
  return nullptr;
}

TEST(QtArchivePromptsTest, ConfirmShowsTheTextWithTheAskedButtons) {
  const struct {
    std::vector<za::TMsgButton> buttons;
    QString press;
    za::TModalResult result;
  } cases[] = {
      {{za::TMsgButton::Abort, za::TMsgButton::Retry, za::TMsgButton::Ignore},
       "Retry",
       za::TModalResult::Retry},
      {{za::TMsgButton::Abort, za::TMsgButton::Ignore}, "Abort", za::TModalResult::Abort},
      {{za::TMsgButton::Yes, za::TMsgButton::No, za::TMsgButton::NoToAll, za::TMsgButton::YesToAll},
       "No to All",
       za::TModalResult::NoToAll},
  };
  for (const auto& c : cases) {
    QStringList shown;
    WhenModalShows([&](QWidget* box) {
      for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        shown << b->text().remove('&');
      EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), "Overwrite file \"a\" with \"b\"");
      ASSERT_NE(ButtonTexted(box, c.press), nullptr) << c.press.toStdString();
      ButtonTexted(box, c.press)->click();
    });
    EXPECT_EQ(QtArchivePrompts().Confirm("Overwrite file \"a\" with \"b\"", c.buttons), c.result);
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(c.buttons.size()))
        << shown.join(",").toStdString();
  }
}

TEST(QtArchivePromptsTest, PasswordDialogAnswersTheTypedTextOrSkips) {
  std::string password = "kept";
  WhenModalShows([](QWidget* w) {
    auto* dialog = static_cast<PasswordDialog*>(w);
    EXPECT_EQ(dialog->windowTitle(), "Password for \"bin/tervane.exe\"");
    EXPECT_EQ(dialog->Entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->Entry()->maxLength(), 255);
    EXPECT_TRUE(dialog->OkButton()->isDefault());
    ASSERT_FALSE(dialog->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(dialog->findChildren<QLabel*>().front()->text(), "Enter password: ");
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

TEST(QtArchivePromptsTest, PasswordDialogKeepsItsProportions) {
  PasswordDialog dialog("x");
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
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
