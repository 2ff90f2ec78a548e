#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace za::test {

// Packed data of an encrypted item, the way an archiver writes it.

// The 12-byte header (its last byte the check byte) and the data, enciphered
// with the traditional cipher.
std::vector<uint8_t> EncryptTraditional(const std::string& password, uint8_t checkByte,
                                        const std::vector<uint8_t>& data);

// The same, with the header's random bytes chosen so that wrongPassword
// passes the one-byte check too, as one header in 256 lets a wrong password
// do. They are searched from zero up, so every run finds the same header.
std::vector<uint8_t> EncryptTraditionalPassing(const std::string& password,
                                               const std::string& wrongPassword, uint8_t checkByte,
                                               const std::vector<uint8_t>& data);

// Salt, verifier, the data enciphered with AES of keyBits (128, 192, 256),
// and the 10-byte authentication code.
std::vector<uint8_t> EncryptAes(int keyBits, const std::string& password,
                                const std::vector<uint8_t>& data);

}  // namespace za::test
