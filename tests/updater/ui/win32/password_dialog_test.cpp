// The Win32 password dialog driven by its keys under Wine: Enter answers the
// text typed, Esc cancels, the owner is disabled meanwhile and left as it
// was, and a second request for the same item says the password was wrong.
#include "updater/ui/win32/password_dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "updater/platform/wide_text.h"
#include "updater/ui/win32/archive_prompts.h"

namespace tervane {
namespace {

// What the timer finds in the dialog and what it does with it.
struct Driver {
  std::wstring typed;
  WPARAM key = VK_RETURN;
  HWND owner = nullptr;
  bool seen = false;
  bool ownerEnabledMeanwhile = true;
  std::string caption;
  std::string label;
};

Driver* driver = nullptr;

HWND findDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) -> BOOL {
        if (!GetDlgItem(window, kPasswordEntryId)) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string windowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return utf8FromWide(text);
}

// Types into the entry and posts the key to it, as the keyboard would.
void CALLBACK drive(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = findDialog();
  if (!dialog || driver->seen) return;
  KillTimer(nullptr, timer);
  driver->seen = true;
  driver->caption = windowText(dialog);
  driver->label = windowText(GetWindow(dialog, GW_CHILD));
  if (driver->owner) driver->ownerEnabledMeanwhile = IsWindowEnabled(driver->owner);
  const HWND entry = GetDlgItem(dialog, kPasswordEntryId);
  SetWindowTextW(entry, driver->typed.c_str());
  PostMessageW(entry, WM_KEYDOWN, driver->key, 0);
  PostMessageW(entry, WM_KEYUP, driver->key, 0);
}

class Win32PasswordDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = &driver_;
    owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                             100, nullptr, nullptr, nullptr, nullptr);
    // Wine without a display makes no windows unless told to use its null
    // graphics driver.
    if (!owner_) GTEST_SKIP() << "no windows here (Wine needs a display or its null driver)";
    driver_.owner = owner_;
  }
  ~Win32PasswordDialog() override {
    if (owner_) DestroyWindow(owner_);
    driver = nullptr;
  }

  std::optional<std::string> ask(const std::string& item, bool wrongBefore) {
    driver_.seen = false;
    SetTimer(nullptr, 0, 50, drive);
    return askPassword(owner_, item, wrongBefore);
  }

  Driver driver_;
  HWND owner_ = nullptr;
};

TEST_F(Win32PasswordDialog, EnterAnswersTheTextInUtf8AndEscCancels) {
  const struct {
    const char* name;
    std::wstring typed;
    WPARAM key;
    std::optional<std::string> answer;
  } cases[] = {
      {"enter", L"s\u00e8gr\u20acto \U0001F511", VK_RETURN,
       "s\xc3\xa8gr\xe2\x82\xacto \xf0\x9f\x94\x91"},
      {"enter on an empty entry", L"", VK_RETURN, ""},
      {"esc", L"typed", VK_ESCAPE, std::nullopt},
      {"longer than the limit", std::wstring(300, L'x'), VK_RETURN, std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.typed = c.typed;
    driver_.key = c.key;
    EXPECT_EQ(ask("data/conti.dbf", false), c.answer);
    EXPECT_TRUE(driver_.seen);
    EXPECT_EQ(driver_.caption, "Password per \"data/conti.dbf\"");
    EXPECT_EQ(driver_.label, "Inserire la password:");
    EXPECT_FALSE(driver_.ownerEnabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

TEST_F(Win32PasswordDialog, ADisabledOwnerStaysDisabled) {
  EnableWindow(owner_, FALSE);
  driver_.typed = L"pw";
  EXPECT_EQ(ask("a.txt", true), "pw");
  EXPECT_EQ(driver_.label, "Password errata, inserirla di nuovo:");
  EXPECT_FALSE(IsWindowEnabled(owner_));
}

TEST_F(Win32PasswordDialog, ASecondRequestForTheSameItemSaysThePasswordWasWrong) {
  Win32ArchivePrompts prompts;
  prompts.setOwner(owner_);
  const struct {
    const char* item;
    WPARAM key;
    const char* label;
  } requests[] = {
      {"a.txt", VK_RETURN, "Inserire la password:"},
      {"a.txt", VK_RETURN, "Password errata, inserirla di nuovo:"},
      {"b.txt", VK_RETURN, "Inserire la password:"},
      {"b.txt", VK_ESCAPE, "Password errata, inserirla di nuovo:"},
      {"b.txt", VK_RETURN, "Inserire la password:"},  // a cancel forgets the item
  };
  driver_.typed = L"pw";
  for (const auto& r : requests) {
    SCOPED_TRACE(std::string(r.item) + " " + r.label);
    driver_.key = r.key;
    driver_.seen = false;
    SetTimer(nullptr, 0, 50, drive);
    std::string password;
    EXPECT_EQ(prompts.AskPassword(r.item, password), r.key == VK_RETURN);
    EXPECT_EQ(driver_.label, r.label);
    if (r.key == VK_RETURN) {
      EXPECT_EQ(password, "pw");
    }
  }
}

}  // namespace
}  // namespace tervane
