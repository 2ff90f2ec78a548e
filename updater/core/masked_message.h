#pragma once

#include <string>

namespace tervane {

// `message` with every occurrence of `secret` (the database password)
// replaced by asterisks, for messages that leave the program.
std::string maskedMessage(std::string message, const std::string& secret);

}  // namespace tervane
