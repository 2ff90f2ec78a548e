#pragma once

#include <array>
#include <string>

namespace tervane {

inline constexpr size_t kEd25519KeyLength = 32;

// The raw key of the first "PUBLIC KEY" block of a PEM text, when that block
// holds an Ed25519 key (its SubjectPublicKeyInfo, as `openssl pkey -pubout`
// writes it). False for any other text or key.
bool Ed25519KeyFromPem(const std::string& pem, std::array<unsigned char, kEd25519KeyLength>& key);

}  // namespace tervane
