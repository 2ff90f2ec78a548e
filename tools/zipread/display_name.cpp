#include "tools/zipread/display_name.h"

#include <algorithm>

#include "archive/os/unicode.h"

namespace zipread {

std::string DisplayName(std::u16string_view name) {
  std::string text;
  AppendDisplayName(name, text);
  return text;
}

void AppendDisplayName(std::u16string_view name, std::string& out) {
  const size_t start = out.size();
  za::AppendUtf8FromUtf16(name, out);
  for (size_t i = start; i < out.size(); ++i) {
    char& c = out[i];
    if (c == '\\') c = '/';
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
}

}  // namespace zipread
