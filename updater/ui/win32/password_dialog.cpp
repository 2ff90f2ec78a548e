// The password dialog from a template built in memory, in dialog units of
// the system's dialog font.
#include "updater/ui/win32/password_dialog.h"

#include <vector>

#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
// The limit set on the entry; the buffer read in passwordProc holds this many characters plus the
// closing zero.
constexpr int kMaxPasswordLength = 255;

// A dialog template: WORDs, with DWORD fields and items on DWORD boundaries.
class DialogTemplate {
 public:
  // The header in the order DLGTEMPLATE lays it out: style, extended style, item count, then x, y,
  // cx and cy. `items` has to equal the number of addItem calls that follow, 4 in askPassword.
  DialogTemplate(DWORD style, DWORD exStyle, WORD items, short cx, short cy,
                 const std::wstring& caption) {
    addDword(style);
    addDword(exStyle);
    words_.push_back(items);
    addBox(0, 0, cx, cy);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the system's dialog class
    addText(caption);
    words_.push_back(8);  // point size of the font
    addText(L"MS Shell Dlg");
  }

  void addItem(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id,
               const std::wstring& text) {
    // Counting WORDs from the start of words_, an odd count means the next item would be off a
    // DWORD boundary, so one pad word goes in first.
    if (words_.size() % 2) words_.push_back(0);
    addDword(style | WS_CHILD | WS_VISIBLE);
    addDword(0);
    addBox(x, y, cx, cy);
    words_.push_back(id);
    // 0xFFFF followed by an atom names a predefined control class in place of a class name string.
    words_.push_back(0xFFFF);
    words_.push_back(atom);
    addText(text);
    words_.push_back(0);  // no creation data
  }

  // DialogBoxIndirectParamW reads the words in place, so the pointer holds only while this object
  // lives and no item is added after.
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void addDword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void addBox(short x, short y, short cx, short cy) {
    for (short v : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(v));
  }
  void addText(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }

  std::vector<WORD> words_;
};

INT_PTR CALLBACK passwordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // lParam is the address of askPassword's local string; it is kept so that the OK click can
      // write the answer into it while DialogBoxIndirectParamW is still running.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const HWND entry = GetDlgItem(dialog, kPasswordEntryId);
      SendMessageW(entry, EM_SETLIMITTEXT, kMaxPasswordLength, 0);
      SendMessageW(entry, EM_SETPASSWORDCHAR, L'*', 0);
      SetForegroundWindow(dialog);
      return TRUE;  // the focus to the entry, the first control that takes it
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // After the conversion this buffer and then the entry's text are wiped, so the password is
        // not left behind in either of them.
        wchar_t entered[kMaxPasswordLength + 1] = {};
        GetDlgItemTextW(dialog, kPasswordEntryId, entered, kMaxPasswordLength + 1);
        auto* password = reinterpret_cast<std::string*>(GetWindowLongPtrW(dialog, DWLP_USER));
        *password = utf8FromWide(entered);
        SecureZeroMemory(entered, sizeof entered);
        SetDlgItemTextW(dialog, kPasswordEntryId, L"");
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Esc arrives here as well, as IDCANCEL.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  // FALSE leaves every other message to the dialog manager's default handling.
  return FALSE;
}

}  // namespace

std::optional<std::string> askPassword(HWND owner, const std::string& itemName, bool wrongBefore) {
  if (owner && !IsWindow(owner)) owner = nullptr;
  const bool ownerEnabled = owner && IsWindowEnabled(owner);

  // Sizes are in dialog units: a 180 by 63 box holding four items, one for each addItem call
  // below.
  DialogTemplate dialog(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                        WS_EX_TOPMOST, 4, 180, 63,
                        wideFromUtf8("Password per \"" + itemName + "\""));
  // The label is never looked up, so it gets 0xFFFF rather than an identifier of its own.
  dialog.addItem(kStaticClass, SS_LEFT | SS_NOPREFIX, 8, 8, 164, 10, 0xFFFF,
                 wrongBefore ? wideFromUtf8("Password errata, inserirla di nuovo:")
                             : L"Inserire la password:");
  dialog.addItem(kEditClass, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 19, 164, 12,
                 kPasswordEntryId, L"");
  dialog.addItem(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 38, 41, 50, 14, IDOK, L"OK");
  dialog.addItem(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 92, 41, 50, 14, IDCANCEL, L"Annulla");

  std::string password;
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                                 passwordProc, reinterpret_cast<LPARAM>(&password));
  // The dialog enables its owner when it goes.
  if (owner && !ownerEnabled) EnableWindow(owner, FALSE);
  // Anything but IDOK, a failure to create the dialog included, answers no password.
  if (answer != IDOK) return std::nullopt;
  return password;
}

}  // namespace tervane
