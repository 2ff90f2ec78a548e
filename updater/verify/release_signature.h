#pragma once

#include <cstddef>
#include <string>

#include "updater/common/result.h"

namespace tervane {

// The longest message that is checked: far above a manifest's bound, and
// within what every backend takes in one piece (libgcrypt's S-expressions
// fail just short of 64 KiB).
inline constexpr size_t kLargestSignedMessage = 32768;

// Checks a message (a release manifest) against the vendor's detached
// Ed25519 signature (the raw 64 bytes, as `openssl pkeyutl -sign -rawin`
// writes them). Answers success only when the public key (PEM) is an Ed25519
// key, the message is at most kLargestSignedMessage bytes and the signature
// verifies; otherwise refused with the reason.
Status VerifySignature(const std::string& message, const std::string& signature,
                       const std::string& publicKeyPem);

}  // namespace tervane
