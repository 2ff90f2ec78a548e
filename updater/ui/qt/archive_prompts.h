#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "archive/prompt.h"

namespace tervane {

// The archive reader's questions as Qt dialogs: its confirmation message
// boxes (failure decision, overwrite) and its password dialog, in Italian and
// above the main window. Runs on the thread of the extraction, which is the
// user-interface thread.
class QtArchivePrompts : public za::TZAPrompt {
 public:
  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  // A second request in a row for the same item says that the password
  // given was wrong.
  bool AskPassword(const std::string& itemName, std::string& password) override;

 private:
  std::optional<std::string> lastPasswordItem_;  // answered by the last request
};

// The password dialog: caption "Password per "<name>"", the label
// "Inserire la password:" (or, asked again, that the password was wrong), a
// masked entry of at most 255 characters, OK (default) and "Annulla", laid
// out in dialog units of its font.
class PasswordDialog : public QDialog {
 public:
  PasswordDialog(const QString& itemName, bool wrongBefore, QWidget* parent = nullptr);

  QLineEdit* Entry() const { return entry_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QLineEdit* entry_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace tervane
