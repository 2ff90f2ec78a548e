#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "archive/prompt.h"

namespace tervane {

// The archive reader's questions as Qt dialogs: its confirmation message
// boxes (failure decision, overwrite) and its password dialog. Runs on the
// thread of the extraction, which is the user-interface thread.
class QtArchivePrompts : public za::TZAPrompt {
 public:
  za::TModalResult Confirm(const std::string& text,
                           const std::vector<za::TMsgButton>& buttons) override;
  bool AskPassword(const std::string& itemName, std::string& password) override;
};

// The reader's password dialog: caption "Password for "<name>"", the label
// "Enter password: ", a masked entry of at most 255 characters, OK (default)
// and Cancel, laid out in dialog units of its font.
class PasswordDialog : public QDialog {
 public:
  explicit PasswordDialog(const QString& itemName, QWidget* parent = nullptr);

  QLineEdit* Entry() const { return entry_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QLineEdit* entry_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace tervane
