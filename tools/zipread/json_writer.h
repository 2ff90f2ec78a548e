#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zipread {

// A JSON string literal (quotes included) of UTF-8 text.
std::string JsonString(std::string_view utf8);

// UTF-8 text of bytes that are meant as text but carry no code page: kept
// when they are valid UTF-8, otherwise read as Windows-1252.
std::string TextOfBytes(std::string_view bytes);

}  // namespace zipread
