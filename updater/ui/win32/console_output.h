#pragma once

#include <windows.h>

#include <memory>
#include <streambuf>

namespace tervane {

// The output of a run without a window, for as long as this lives: what the
// program writes to std::cout and std::cerr goes to the file or pipe it was
// given, as UTF-8 bytes, or else to the console of the program that started
// it, attached and written as UTF-16. Without either it goes nowhere (the
// exit status still tells).
class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  HANDLE console_ = nullptr;
  std::unique_ptr<std::streambuf> out_;
  std::unique_ptr<std::streambuf> err_;
  std::streambuf* previousOut_ = nullptr;
  std::streambuf* previousErr_ = nullptr;
};

}  // namespace tervane
