#include "tools/zipread/command_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "archive/os/unicode.h"

namespace zipread {
namespace {

// Decimal, or hexadecimal after "0x"; a leading zero does not make it octal.
bool ParseAttributes(const char* text, int32_t& value) {
  const bool hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hexadecimal ? text + 2 : text;
  // strtoll would also take leading blanks, and a sign after "0x".
  const unsigned char first = static_cast<unsigned char>(digits[0]);
  if (hexadecimal ? !std::isxdigit(first) : !std::isdigit(first) && first != '-') return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(digits, &end, hexadecimal ? 16 : 10);
  if (errno != 0 || end == digits || *end != '\0') return false;
  // Hexadecimal is a bit set: all 32 bits may be given.
  if (hexadecimal ? parsed > UINT32_MAX : parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(parsed));
  return true;
}

bool ParseOverwrite(const char* text, za::TZAOverwriteMode& mode) {
  const struct {
    const char* name;
    za::TZAOverwriteMode mode;
  } modes[] = {{"always", za::omAlways},
               {"never", za::omNever},
               {"prompt", za::omPrompt},
               {"if-newer", za::omIfNewer},
               {"if-older", za::omIfOlder}};
  for (const auto& m : modes) {
    if (std::strcmp(text, m.name) == 0) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CommandOptions::Parse(int argc, char** argv, bool extracting) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help") {
      help = true;
      return true;
    } else if (arg == "--mask" && hasValue) {
      mask = za::Utf16FromUtf8(argv[++i]);
    } else if (arg == "--attributes" && hasValue) {
      if (!ParseAttributes(argv[++i], attributes)) return false;
    } else if (arg == "--exclude" && hasValue) {
      exclude = za::Utf16FromUtf8(argv[++i]);
    } else if (arg == "--password-file" && hasValue) {
      passwordFile = argv[++i];
    } else if (extracting && arg == "-d" && hasValue) {
      folder = argv[++i];
    } else if (extracting && arg == "--overwrite" && hasValue) {
      if (!ParseOverwrite(argv[++i], overwrite)) return false;
    } else if (extracting && arg == "--no-create-dirs") {
      createDirs = false;
    } else if (extracting && arg == "--keep-corrupted") {
      keepCorrupted = true;
    } else if (archive.empty() && !arg.empty() && (arg[0] != '-' || arg == "-")) {
      archive = arg;
    } else {
      return false;
    }
  }
  return !archive.empty() && !folder.empty();
}

}  // namespace zipread
