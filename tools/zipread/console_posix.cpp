#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <optional>

#include "tools/zipread/console.h"

namespace zipread {
namespace {

// The signals that end the program or stop it from the terminal while echo is
// off; each puts the terminal back first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// What the handlers need, set before they are installed.
termios savedTerminal;
termios quietTerminal;
struct sigaction previousActions[kSignalCount];

void PutTerminalBack(int signal);

struct sigaction HandlerAction() {
  struct sigaction action {};
  action.sa_handler = PutTerminalBack;
  action.sa_flags = SA_RESTART;  // a stop and go on does not end the line's read
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  return action;
}

// Restores the terminal and lets the signal do what it did before. A stop
// (Ctrl-Z) stops the program there with echo on; when it goes on, echo is off
// again for the rest of the line.
void PutTerminalBack(int signal) {
  const int savedErrno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  int index = 0;
  while (kEndingSignals[index] != signal) ++index;
  sigaction(signal, &previousActions[index], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Still running: the program was stopped and goes on, or the signal was
  // not one that ends it.
  const struct sigaction again = HandlerAction();
  sigaction(signal, &again, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &quietTerminal);
  errno = savedErrno;
}

// Switches terminal echo off while it lives, and puts the terminal back on
// every way out: leaving the scope, or a signal that ends or stops the
// program.
class EchoOff {
 public:
  EchoOff() : active_(tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
    if (!active_) return;
    quietTerminal = savedTerminal;
    quietTerminal.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    const struct sigaction handler = HandlerAction();
    for (int i = 0; i < kSignalCount; ++i) {
      sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
      // An ignored signal stays ignored: it ends nothing.
      installed_[i] = previousActions[i].sa_handler != SIG_IGN &&
                      sigaction(kEndingSignals[i], &handler, nullptr) == 0;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &quietTerminal);
  }
  ~EchoOff() {
    if (!active_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    for (int i = 0; i < kSignalCount; ++i)
      if (installed_[i]) sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool active_;
  bool installed_[kSignalCount] = {};
};

}  // namespace

void PrepareStandardStreams() {
  // A write past the file size limit then fails and is reported like a full
  // disk, instead of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StandardInputIsInteractive() { return ::isatty(STDIN_FILENO); }

bool StandardErrorIsInteractive() { return ::isatty(STDERR_FILENO); }

bool ReadConsoleLine(std::string& line, bool echo, std::FILE* promptOut,
                     const std::string& prompt) {
  std::optional<EchoOff> quiet;
  if (!echo) quiet.emplace();
  if (promptOut) {
    std::fputs(prompt.c_str(), promptOut);
    std::fflush(promptOut);
  }
  return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace zipread
