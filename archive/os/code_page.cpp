// The conversions are fixed 256-entry tables, built once with iconv: names
// are converted a byte at a time without a call per byte.
#include "archive/os/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace za {
namespace {

using ByteTable = std::array<char16_t, 256>;

constexpr char kOemCodePage[] = "CP850";
constexpr char kAnsiCodePage[] = "CP1252";
constexpr char kAnsiWithSubstitution[] = "CP1252//TRANSLIT";
constexpr uint8_t kMissingCharacter = '?';

// An iconv descriptor that closes itself.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input whole; false when iconv refuses any of it.
  bool Convert(const char* input, size_t inputLength, char* output, size_t& outputLength) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input);
    char* out = output;
    size_t outLeft = outputLength;
    if (iconv(cd_, &in, &inputLength, &out, &outLeft) == static_cast<size_t>(-1)) return false;
    outputLength -= outLeft;
    return inputLength == 0;
  }

 private:
  iconv_t cd_;
};

// Each byte of a single-byte code page as a UTF-16 unit; bytes iconv does not
// map keep their own number.
ByteTable TableOf(const char* codePage) {
  Converter toUtf16("UTF-16LE", codePage);
  ByteTable table{};
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    char out[4];
    size_t outLength = sizeof out;
    table[b] = toUtf16.Convert(&in, 1, out, outLength) && outLength == 2
                   ? static_cast<char16_t>(static_cast<uint8_t>(out[0]) |
                                           (static_cast<uint8_t>(out[1]) << 8))
                   : static_cast<char16_t>(b);
  }
  return table;
}

const ByteTable& AnsiTable() {
  static const ByteTable table = TableOf(kAnsiCodePage);
  return table;
}

// For each OEM byte, the ANSI byte the system's OEM-to-ANSI conversion gives.
std::array<uint8_t, 256> BuildOemToAnsi() {
  const ByteTable oem = TableOf(kOemCodePage);
  const ByteTable& ansi = AnsiTable();
  Converter toAnsi(kAnsiWithSubstitution, "UTF-16LE");
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char16_t unit = oem[b];
    int direct = -1;
    for (int a = 0; a < 256 && direct < 0; ++a)
      if (ansi[a] == unit) direct = a;
    if (direct >= 0) {
      table[b] = static_cast<uint8_t>(direct);
      continue;
    }
    const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[8];
    size_t outLength = sizeof out;
    table[b] = toAnsi.Convert(in, 2, out, outLength) && outLength == 1
                   ? static_cast<uint8_t>(out[0])
                   : kMissingCharacter;
  }
  return table;
}

}  // namespace

std::u16string OemToUtf16ViaAnsi(std::string_view bytes) {
  static const std::array<uint8_t, 256> oemToAnsi = BuildOemToAnsi();
  const ByteTable& ansi = AnsiTable();
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    out[i] = ansi[oemToAnsi[static_cast<uint8_t>(bytes[i])]];
  return out;
}

std::u16string AnsiToUtf16(std::string_view bytes) {
  const ByteTable& ansi = AnsiTable();
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = ansi[static_cast<uint8_t>(bytes[i])];
  return out;
}

}  // namespace za
