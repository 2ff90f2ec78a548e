#pragma once

#include <string>

namespace tervane {

// The value of the environment variable `name` as UTF-8 (on Windows read
// as UTF-16, so that any character of a path comes through); empty when it
// is not set.
std::string environmentVariable(const char* name);

}  // namespace tervane
