#pragma once

#include <string>

namespace tervane {

// Checks a message (a release manifest) against the vendor's detached
// Ed25519 signature (the raw 64 bytes, as `openssl pkeyutl -sign -rawin`
// writes them). Answers true only when the public key (PEM) is an Ed25519
// key and the signature verifies; otherwise false with the reason.
bool VerifySignature(const std::string& message, const std::string& signature,
                     const std::string& publicKeyPem, std::string& reason);

}  // namespace tervane
