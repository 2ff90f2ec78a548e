#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "tools/zipread/console.h"

namespace zipread {
namespace {

// Switches terminal echo off while it lives.
class EchoOff {
 public:
  EchoOff() : active_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_;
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

bool ReadConsoleLine(std::string& line, bool echo) {
  if (echo) return static_cast<bool>(std::getline(std::cin, line));
  EchoOff quiet;
  return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace zipread
