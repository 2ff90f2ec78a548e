#pragma once

#include <string>

namespace tervane {

// What every signature backend checks before it verifies: a signature of
// Ed25519's 64 bytes and a message of at most kLargestSignedMessage bytes.
// False with the reason otherwise.
bool SignatureInputFits(const std::string& message, const std::string& signature,
                        std::string& reason);

}  // namespace tervane
