#pragma once

#include <cstdint>

namespace za {

// An open file or folder as the operating system knows it: a descriptor on
// POSIX systems, a HANDLE on Windows (kept as void*, so no header needs the
// Windows API).
#ifdef _WIN32
using TNativeFile = void*;
inline TNativeFile const kNoNativeFile = reinterpret_cast<TNativeFile>(static_cast<intptr_t>(-1));
#else
using TNativeFile = int;
constexpr TNativeFile kNoNativeFile = -1;
#endif

// Closes a file that is open; kNoNativeFile is left alone.
void CloseNativeFile(TNativeFile file);

}  // namespace za
