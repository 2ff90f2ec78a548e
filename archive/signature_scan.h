#pragma once

#include <cstdint>

#include "archive/stream.h"

namespace za {

// Searches the stream forward from `from` for a 4-byte little-endian
// signature, reading windows of windowSize bytes, each window after the
// first starting 4 bytes before the end of the previous one. Answers the
// absolute position of the first match, or -1. Leaves the stream positioned
// somewhere after `from`; callers restore it.
int64_t FindSignatureForward(TStream& stream, int64_t from, uint32_t signature,
                             int64_t windowSize);

// The first position in [data, data + length) where the 4 signature bytes
// begin, found with memchr on the signature's first byte; -1 when absent.
int64_t FindSignatureInBuffer(const uint8_t* data, int64_t length, uint32_t signature);

}  // namespace za
