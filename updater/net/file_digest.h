#pragma once

#include <string>

namespace tervane {

// The SHA-256 of everything an open file holds, read from its start, as 64
// lower-case hexadecimal digits; empty when it cannot be read.
std::string Sha256OfOpenFile(int fd);

}  // namespace tervane
