#pragma once

#include <string>

namespace tervane {

// `message` as it may leave the program: unchanged when it does not hold
// `secret` (the database password), else a fixed text in its place. Masking
// each occurrence would show where a short password stands ("1" masked in
// "127.0.0.1" gives it away), so a message that holds the password is not
// shown at all.
std::string maskedMessage(std::string message, const std::string& secret);

}  // namespace tervane
