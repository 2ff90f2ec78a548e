#pragma once

#include <cstdint>
#include <string_view>

namespace za {

// Whose file system a path is checked for. Windows adds rules of its own to
// the ones both share; the build's platform is the default everywhere.
enum class TNameRules : uint8_t { Posix, Windows };

#ifdef _WIN32
constexpr TNameRules kHostNameRules = TNameRules::Windows;
#else
constexpr TNameRules kHostNameRules = TNameRules::Posix;
#endif

// Why a relative item path, in backslash or slash form, would not name a
// place inside the folder it is joined to: it begins with a separator (an
// absolute or network path) or a drive letter ("C:"), or holds a zero
// character, an empty component (two separators in a row) or a ".."
// component. Under Windows' rules also a component that is a device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension), one ending in a
// dot or a space, or one holding a colon (an alternate data stream). Empty
// when it is confined. Elsewhere a colon past the drive letter's place is an
// ordinary character of a name.
std::string_view UnconfinedReason(std::u16string_view relativePath,
                                  TNameRules rules = kHostNameRules);

// True when UnconfinedReason finds nothing.
bool IsConfinedPath(std::u16string_view relativePath, TNameRules rules = kHostNameRules);

}  // namespace za
