// Text made safe to show: control characters and invalid UTF-8 escaped; the printable ASCII test.
#include "updater/common/printable_text.h"

#include <algorithm>

namespace tervane {
namespace {

// The length of the valid UTF-8 sequence of a non-control character at
// `at`, or 0 when there is none there. Overlong forms, surrogates and code
// points above U+10FFFF are not valid.
size_t validSequence(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  size_t length = 0;
  unsigned codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF) || (codePoint >= 0x80 && codePoint <= 0x9F))
    return 0;
  return length;
}

}  // namespace

std::string escapedControls(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (const size_t length = validSequence(text, at); length > 0) {
      shown.append(text, at, length);
      at += length;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[at++]);
    shown += "\\x";
    shown += kHex[c >> 4];
    shown += kHex[c & 0x0F];
  }
  return shown;
}

std::string escapedControlsByLine(const std::string& text) {
  std::string shown;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    shown += escapedControls(text.substr(start, end - start));
    if (end == text.size()) break;
    shown += '\n';
    start = end + 1;
  }
  return shown;
}

bool isPrintableAscii(const std::string& text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace tervane
