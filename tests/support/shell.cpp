#include "tests/support/shell.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "archive/os/unicode.h"

namespace za::test {

#ifdef _WIN32
// cmd.exe takes no escapes inside quotes; the tests' arguments hold no quotes.
std::string ShellQuote(const std::string& text) { return "\"" + text + "\""; }

namespace {

constexpr char kNullDevice[] = "NUL";

// cmd.exe /c strips the first and the last quote of a command that starts
// with one: a second pair keeps the command's own quotes.
std::string ForCmd(const std::string& command) { return "\"" + command + "\""; }

int ExitStatus(int closed) { return closed; }

// The tests give cmd.exe single commands; Wine's cmd.exe misreads a
// redirection after a parenthesised group.
std::string Grouped(const std::string& command) { return command; }

// The command as UTF-16: the narrow calls go through the ANSI code page.
std::wstring Wide(const std::string& text) {
  const std::u16string utf16 = Utf16FromUtf8(text);
  return std::wstring(utf16.begin(), utf16.end());
}

int System(const std::string& command) { return ::_wsystem(Wide(command).c_str()); }
std::FILE* OpenPipe(const std::string& command) { return ::_wpopen(Wide(command).c_str(), L"rb"); }
int ClosePipe(std::FILE* pipe) { return ::_pclose(pipe); }

// Wine's cmd.exe now and then fails to start a program that is there, when
// other programs start beside it, and says so in its own words with status
// 9009 (on standard error, so out is empty unless errors are merged). A
// program that is really missing fails every attempt.
bool CmdCouldNotStartIt(const ShellRun& run) {
  return run.status == 9009 && (run.out.empty() || run.out.rfind("Can't recognize ", 0) == 0);
}
constexpr int kStartAttempts = 3;

}  // namespace

std::string QuotedProgram(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '/') c = '\\';
  return ShellQuote(native);
}
#else
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

constexpr char kNullDevice[] = "/dev/null";

std::string ForCmd(const std::string& command) { return command; }

std::string Grouped(const std::string& command) { return "(" + command + ")"; }

int ExitStatus(int closed) { return WIFEXITED(closed) ? WEXITSTATUS(closed) : -1; }

int System(const std::string& command) { return std::system(command.c_str()); }

std::FILE* OpenPipe(const std::string& command) { return ::popen(command.c_str(), "r"); }
int ClosePipe(std::FILE* pipe) { return ::pclose(pipe); }

bool CmdCouldNotStartIt(const ShellRun&) { return false; }
constexpr int kStartAttempts = 1;

}  // namespace

std::string QuotedProgram(const std::string& path) { return ShellQuote(path); }
#endif

void RunCommand(const std::string& command) {
  if (System(ForCmd(command)) != 0) throw std::runtime_error("command failed: " + command);
}

namespace {

ShellRun CaptureShellOnce(const std::string& command, bool mergeErrors) {
  const std::string errors = mergeErrors ? " 2>&1" : std::string(" 2>") + kNullDevice;
  std::FILE* pipe = OpenPipe(ForCmd(Grouped(command) + errors + " <" + kNullDevice));
  ShellRun run{-1, ""};
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  run.status = ExitStatus(ClosePipe(pipe));
  return run;
}

}  // namespace

ShellRun CaptureShell(const std::string& command, bool mergeErrors) {
  ShellRun run = CaptureShellOnce(command, mergeErrors);
  for (int attempt = 1; attempt < kStartAttempts && CmdCouldNotStartIt(run); ++attempt)
    run = CaptureShellOnce(command, mergeErrors);
  return run;
}

}  // namespace za::test
