#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tervane {

// Hands over the next piece of the data: the count put in `buffer` (at most
// `size`), 0 at the end, negative on failure.
using ReadNextPiece = std::function<int64_t(unsigned char* buffer, size_t size)>;

// The SHA-256 of everything `readNext` hands over, as 64 lower-case
// hexadecimal digits; empty when a piece cannot be read.
std::string Sha256Of(const ReadNextPiece& readNext);

}  // namespace tervane
