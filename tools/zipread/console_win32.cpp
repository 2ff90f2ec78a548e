#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "archive/os/unicode.h"
#include "tools/zipread/console.h"

namespace zipread {
namespace {

bool IsConsole(DWORD standardHandle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

std::string Utf8FromWide(const wchar_t* text) {
  return za::Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
}

// The input mode to put back should Ctrl+C or Ctrl+Break, or the console's
// closing, end the program while a line is read.
HANDLE modeInput = nullptr;
DWORD savedMode = 0;

BOOL WINAPI PutModeBack(DWORD) {
  SetConsoleMode(modeInput, savedMode);
  return FALSE;  // the next handler, the system's own at last, ends the program
}

// Sets console input modes while it lives, and puts them back on every way
// out, a Ctrl+C included.
class ConsoleInputMode {
 public:
  explicit ConsoleInputMode(bool echo)
      : input_(GetStdHandle(STD_INPUT_HANDLE)), active_(GetConsoleMode(input_, &saved_) != 0) {
    if (!active_) return;
    modeInput = input_;
    savedMode = saved_;
    handlerSet_ = SetConsoleCtrlHandler(PutModeBack, TRUE) != 0;
    DWORD mode = saved_ | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
    mode = echo ? mode | ENABLE_ECHO_INPUT : mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT);
    SetConsoleMode(input_, mode);
  }
  ~ConsoleInputMode() {
    if (!active_) return;
    SetConsoleMode(input_, saved_);
    if (handlerSet_) SetConsoleCtrlHandler(PutModeBack, FALSE);
  }
  ConsoleInputMode(const ConsoleInputMode&) = delete;
  ConsoleInputMode& operator=(const ConsoleInputMode&) = delete;

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool active_;
  bool handlerSet_ = false;
};

}  // namespace

void PrepareStandardStreams() {
  // The C runtime would turn every "\n" into "\r\n": output is the same
  // bytes as on other systems, for the console and for files alike.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // Names are written as UTF-8; the console shows them as such, and gets its
  // own code page back when the program ends.
  if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
    static const UINT previous = GetConsoleOutputCP();
    if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
      std::atexit([] { SetConsoleOutputCP(previous); });
  }
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // The narrow arguments went through the ANSI code page and lost what it
  // cannot show; the wide command line has every character.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool StandardInputIsInteractive() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardErrorIsInteractive() { return IsConsole(STD_ERROR_HANDLE); }

bool ReadConsoleLine(std::string& line, bool echo, std::FILE* promptOut,
                     const std::string& prompt) {
  // Read as UTF-16: a console's byte reads lose characters outside its
  // input code page.
  ConsoleInputMode mode(echo);
  if (promptOut) {
    std::fputs(prompt.c_str(), promptOut);
    std::fflush(promptOut);
  }
  std::wstring typed;
  wchar_t buffer[256];
  for (;;) {
    DWORD read = 0;
    if (!ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, 256, &read, nullptr) || read == 0)
      break;
    typed.append(buffer, read);
    if (typed.back() == L'\n') break;
  }
  // Ctrl+Z at the start of a line ends the console's input.
  const bool ended = !typed.empty() && typed.back() == L'\n' && typed[0] != L'\x1a';
  while (!typed.empty() && (typed.back() == L'\n' || typed.back() == L'\r')) typed.pop_back();
  line = Utf8FromWide(typed.c_str());
  SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
  SecureZeroMemory(buffer, sizeof buffer);
  return ended || (!line.empty() && line[0] != '\x1a');
}

}  // namespace zipread
