// The conversions are fixed 256-entry tables, generated once: names are
// converted a byte at a time, alike on every system and in every locale.
#include "archive/os/code_page.h"

#include <array>
#include <cstdint>

namespace za {
namespace {

#include "archive/os/code_page_tables.inc"

}  // namespace

std::u16string OemToUtf16ViaAnsi(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    out[i] = kAnsiToUtf16[kOemToAnsi[static_cast<uint8_t>(bytes[i])]];
  return out;
}

std::u16string AnsiToUtf16(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = kAnsiToUtf16[static_cast<uint8_t>(bytes[i])];
  return out;
}

}  // namespace za
