#pragma once

#include <string>
#include <vector>

namespace tervane {

// The program's arguments as UTF-8, without the program's own name: the
// system's UTF-16 command line split as the C runtime splits it.
std::vector<std::string> commandLineArguments();

// The program from its command line to its exit status: help, version and
// the unattended run write to the console or the output they were given;
// otherwise the window.
int runUpdaterProgram(const std::vector<std::string>& arguments);

}  // namespace tervane
