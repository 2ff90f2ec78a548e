// The archive reader's questions as Qt message boxes, and its password dialog in dialog units.
#include "updater/ui/qt/archive_prompts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <map>

#include "updater/common/texts.h"
#include "updater/ui/qt/dialog_owner.h"

namespace tervane {
namespace {

// Each of the reader's buttons maps to the Qt standard button of the same meaning; NoButton is
// returned only for a value outside the listed enumerators.
QMessageBox::StandardButton ToQt(za::TMsgButton button) {
  switch (button) {
    case za::TMsgButton::Yes:
      return QMessageBox::Yes;
    case za::TMsgButton::No:
      return QMessageBox::No;
    case za::TMsgButton::Abort:
      return QMessageBox::Abort;
    case za::TMsgButton::Retry:
      return QMessageBox::Retry;
    case za::TMsgButton::Ignore:
      return QMessageBox::Ignore;
    case za::TMsgButton::NoToAll:
      return QMessageBox::NoToAll;
    case za::TMsgButton::YesToAll:
      return QMessageBox::YesToAll;
  }
  return QMessageBox::NoButton;
}

// The buttons in the language of the question the updater asks.
const char* italianText(za::TMsgButton button) {
  switch (button) {
    case za::TMsgButton::Yes:
      return texts::kButtonYes;
    case za::TMsgButton::No:
      return texts::kButtonNo;
    case za::TMsgButton::Abort:
      return texts::kButtonAbort;
    case za::TMsgButton::Retry:
      return texts::kButtonRetry;
    case za::TMsgButton::Ignore:
      return texts::kButtonIgnore;
    case za::TMsgButton::NoToAll:
      return texts::kButtonNoToAll;
    case za::TMsgButton::YesToAll:
      return texts::kButtonYesToAll;
  }
  // A button outside the listed ones gets an empty label.
  return "";
}

za::TModalResult FromQt(int button) {
  // The table is built once, on the first call, and is shared by every later call; a Qt button
  // code that is not in it, such as NoButton, gives None.
  static const std::map<int, za::TModalResult> results = {
      {QMessageBox::Yes, za::TModalResult::Yes},
      {QMessageBox::No, za::TModalResult::No},
      {QMessageBox::Abort, za::TModalResult::Abort},
      {QMessageBox::Retry, za::TModalResult::Retry},
      {QMessageBox::Ignore, za::TModalResult::Ignore},
      {QMessageBox::NoToAll, za::TModalResult::NoToAll},
      {QMessageBox::YesToAll, za::TModalResult::YesToAll},
  };
  const auto it = results.find(button);
  return it == results.end() ? za::TModalResult::None : it->second;
}

// Dialog units of a font: a quarter of the average width of the 52 letters,
// an eighth of the font's height.
struct DialogUnits {
  // Worked example: if the 52 letters advance 364 pixels, horizontal is 364 / 52 / 4 = 1.75, so
  // X(180) is 315 pixels; a font 16 pixels high gives vertical 2, so Y(63) is 126 pixels.
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    horizontal = metrics.horizontalAdvance(
                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                 52.0 / 4.0;
    vertical = metrics.height() / 8.0;
  }
  int X(int units) const { return qRound(units * horizontal); }
  int Y(int units) const { return qRound(units * vertical); }
  double horizontal, vertical;
};

}  // namespace

za::TModalResult QtArchivePrompts::Confirm(const std::string& text,
                                           const std::vector<za::TMsgButton>& buttons) {
  // A confirmation between two password requests breaks the run, so the next request is never
  // shown as a repeat.
  lastPasswordItem_.reset();
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(texts::kConfirmCaption),
                  QString::fromStdString(text));
  box.setTextFormat(Qt::PlainText);  // the text names an item of the archive
  QMessageBox::StandardButtons standard;
  // The flags of all requested buttons are combined; a button listed twice adds nothing.
  for (za::TMsgButton button : buttons) standard |= ToQt(button);
  box.setStandardButtons(standard);
  // Relabelling has to follow setStandardButtons, since the button widgets exist only once the box
  // has its standard buttons.
  for (za::TMsgButton button : buttons)
    box.button(ToQt(button))->setText(QString::fromUtf8(italianText(button)));
  // The flags are set before placeAboveOwner, which needs them set before the dialog gets its
  // window.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  placeAboveOwner(&box);
  box.exec();
  // exec blocks until the box closes; the clicked widget is turned back into its standard button
  // and then into the reader's result.
  return FromQt(box.standardButton(box.clickedButton()));
}

bool QtArchivePrompts::AskPassword(const std::string& itemName, std::string& password) {
  // The reader asks for the same item again only when the password given
  // did not fit it.
  const bool again = lastPasswordItem_ == itemName;
  // The dialog says the password was wrong only when the last accepted request named this same
  // item.
  PasswordDialog dialog(QString::fromStdString(itemName), again);
  placeAboveOwner(&dialog);
  // Cleared before exec, so a cancelled dialog leaves no item recorded and a later request for the
  // item is shown as a first one.
  lastPasswordItem_.reset();
  if (dialog.exec() != QDialog::Accepted) return false;
  lastPasswordItem_ = itemName;
  // The entry is converted to the local 8-bit encoding and copied with its explicit length.
  QByteArray entered = dialog.Entry()->text().toLocal8Bit();
  password.assign(entered.constData(), static_cast<size_t>(entered.size()));
  // The temporary bytes are overwritten and the entry is emptied, so the typed password stays only
  // in `password`.
  entered.fill('\0');
  dialog.Entry()->clear();
  return true;
}

PasswordDialog::PasswordDialog(const QString& itemName, bool wrongBefore, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Password per \"%1\"").arg(itemName));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  const DialogUnits du(font());
  // The size is fixed at 180 by 63 dialog units of the dialog's font.
  setFixedSize(du.X(180), du.Y(63));

  auto* label = new QLabel(wrongBefore ? QStringLiteral("Password errata, inserirla di nuovo:")
                                       : QStringLiteral("Inserire la password:"),
                           this);
  label->move(du.X(8), du.Y(8));
  entry_ = new QLineEdit(this);
  entry_->setEchoMode(QLineEdit::Password);
  entry_->setMaxLength(255);
  // The style sheet chooses the masking character by its code point.
  entry_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  // Only the height is not in dialog units: it is taken from the entry's own size hint.
  entry_->setGeometry(du.X(8), du.Y(19), du.X(164), entry_->sizeHint().height());
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setGeometry(du.X(38), du.Y(41), du.X(50), du.Y(14));
  // As the default button, OK is also pressed by Enter.
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Annulla"), this);
  cancel_->setGeometry(du.X(92), du.Y(41), du.X(50), du.Y(14));
  // accept and reject end exec with Accepted and Rejected, which AskPassword tests.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The dialog is centred on the primary screen's full geometry; with no primary screen it stays
  // where Qt puts it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  // With focus in the entry, typing goes straight into the password.
  entry_->setFocus();
}

}  // namespace tervane
