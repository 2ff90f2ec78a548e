#pragma once

#include <string>

#include "updater/common/result.h"

namespace tervane {

// What every signature backend checks before it verifies: a signature of
// Ed25519's 64 bytes and a message of at most kLargestSignedMessage bytes.
// Refused with the reason otherwise.
Status SignatureInputFits(const std::string& message, const std::string& signature);

}  // namespace tervane
