#pragma once

#include <string>
#include <string_view>

namespace za {

// The code pages standing in for the system's: OEM = CP850, ANSI = CP1252.

// Bytes in the OEM code page, converted to the ANSI code page and then to
// UTF-16, as the system converts header names. An OEM character the ANSI
// code page lacks becomes the C library's transliteration (in the "C"
// locale) when that is one byte, else "?". The same on every system.
std::u16string OemToUtf16ViaAnsi(std::string_view bytes);

// Bytes in the ANSI code page, converted to UTF-16. The five bytes CP1252
// leaves undefined map to the control characters of the same number.
std::u16string AnsiToUtf16(std::string_view bytes);

}  // namespace za
