#pragma once

#include <string>
#include <string_view>

namespace za {

// UTF-16 <-> UTF-8, as names and paths cross between the component and the
// system. Unpaired surrogates and invalid UTF-8 become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace za
