#include "tools/zipread/display_name.h"

#include <algorithm>

#include "archive/os/unicode.h"

namespace zipread {

std::string DisplayName(const std::u16string& name) {
  std::string text = za::Utf8FromUtf16(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

}  // namespace zipread
