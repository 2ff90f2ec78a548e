#pragma once

#include <string>
#include <string_view>

namespace za {

// UTF-16 <-> UTF-8 at the OS boundary. Unpaired surrogates and invalid UTF-8
// become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
// The same, appended to out.
void AppendUtf8FromUtf16(std::u16string_view text, std::string& out);
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace za
