#pragma once

#include <string>

namespace tervane {

// Checks a release archive against the vendor's detached Ed25519 signature
// (the raw 64-byte signature over the whole file, as `openssl pkeyutl -sign
// -rawin` writes it). Answers true only when the public key (PEM) is an
// Ed25519 key and the signature verifies; otherwise false with the reason.
bool VerifyReleaseSignature(const std::string& archivePath, const std::string& signaturePath,
                            const std::string& publicKeyPem, std::string& reason);

}  // namespace tervane
