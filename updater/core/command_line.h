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

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Exit status of a command line that was not understood (EX_USAGE).
inline constexpr int kUsageError = 64;

std::string usageText();
std::string versionText(const std::string& version);

}  // namespace tervane
