#pragma once

#include <string>

namespace za::test {

// Commands run through the system's shell: sh on POSIX systems, cmd.exe on
// Windows.

// text as one argument of a shell command.
std::string ShellQuote(const std::string& text);

// Runs a shell command; raises std::runtime_error when it does not exit 0.
void RunCommand(const std::string& command);

// What a command run with CaptureShell wrote and its exit status (-1 when it
// did not exit normally).
struct ShellRun {
  int status;
  std::string out;
};

// Runs a shell command with standard input from the null device and
// captures its standard output; standard error joins it when
// mergeErrors, and is dropped otherwise.
ShellRun CaptureShell(const std::string& command, bool mergeErrors);

// A program's path as the shell takes it, quoted: built paths name Windows
// programs with "/" separators.
std::string QuotedProgram(const std::string& path);

}  // namespace za::test
