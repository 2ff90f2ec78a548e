#pragma once

#include <string>
#include <vector>

namespace tervane {

// What the program was asked to do by its arguments.
enum class RunMode { Window, Unattended, Help, Version, Refused };

struct CommandLine {
  RunMode mode = RunMode::Window;
  std::string refused;  // the argument that was not understood
};

// Qt's own options (-platform offscreen, -display :1, -style=fusion, ...)
// are left to the window's toolkit, which takes them from the command line
// itself.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Exit status of a command line that was not understood (EX_USAGE).
inline constexpr int kUsageError = 64;
// Exit status of the window mode when no display can be had
// (EX_UNAVAILABLE).
inline constexpr int kNoDisplayError = 69;

std::string usageText();
std::string versionText(const std::string& version);

}  // namespace tervane
