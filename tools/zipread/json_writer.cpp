#include "tools/zipread/json_writer.h"

#include <cstdio>

#include "archive/os/code_page.h"
#include "archive/os/unicode.h"

namespace zipread {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string TextOfBytes(std::string_view bytes) {
  const std::string roundTrip = za::Utf8FromUtf16(za::Utf16FromUtf8(bytes));
  if (roundTrip == bytes) return std::string(bytes);
  return za::Utf8FromUtf16(za::AnsiToUtf16(bytes));
}

}  // namespace zipread
