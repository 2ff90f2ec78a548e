/*
 * Parses the arguments of list, test and extract in one pass left to right, answering the first
 * usage problem as a sentence, or an empty string when all is sound. --help returns at once,
 * leaving later arguments unread. An option that takes a value consumes the next argument once its
 * presence is checked, and an option that belongs to the other command is refused by name. Unknown
 * dashed words get a hint where they resemble an unzip option; the first plain argument is the
 * archive.
 */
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
  // Example: "0x1F" is parsed from "1F" in base 16 as 31, while "017" is decimal 17 because base
  // 10 is passed rather than 0.
  const bool hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hexadecimal ? text + 2 : text;
  // strtoll would also take leading blanks, and a sign after "0x".
  const unsigned char first = static_cast<unsigned char>(digits[0]);
  // Example: " 5", "+5" and "0x-1" are refused here, while "-5" goes on to strtoll.
  if (hexadecimal ? !std::isxdigit(first) : !std::isdigit(first) && first != '-') return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(digits, &end, hexadecimal ? 16 : 10);
  // errno catches a value beyond long long, end == digits a missing number, and a non-null *end
  // trailing text such as "12k".
  if (errno != 0 || end == digits || *end != '\0') return false;
  // Hexadecimal is a bit set: all 32 bits may be given.
  if (hexadecimal ? parsed > UINT32_MAX : parsed < INT32_MIN || parsed > INT32_MAX) return false;
  // The cast through uint32_t keeps the bit pattern: "0xFFFFFFFF" becomes -1 under two's
  // complement, and a negative decimal keeps its value.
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
    // Names must match exactly, case included; the caller refuses anything else with the list of
    // choices.
    if (std::strcmp(text, m.name) == 0) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

// An argument that names a file rather than an option ("-" is standard input).
bool IsOperand(const std::string& arg) { return !arg.empty() && (arg[0] != '-' || arg == "-"); }

bool IsOneOf(const std::string& arg, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (arg == name) return true;
  return false;
}

}  // namespace

std::string UnknownOptionProblem(const std::string& option) {
  const struct {
    const char* option;
    const char* hint;
  } hints[] = {
      {"-h", "for help: zipread --help"},
      {"-l", "to list an archive: zipread list ARCHIVE"},
      {"-v", "to list an archive: zipread list ARCHIVE"},
      {"-t", "to test an archive: zipread test ARCHIVE"},
      {"-o", "to replace existing files: --overwrite always"},
      {"-n", "to keep existing files: --overwrite never"},
      {"-x", "to leave items out: --exclude MASK"},
  };
  std::string problem = "unknown option " + option;
  // Example: "-o" gives "unknown option -o; to replace existing files: --overwrite always"; an
  // option with no entry gets the bare problem.
  for (const auto& h : hints)
    if (option == h.option) problem += "; " + std::string(h.hint);
  return problem;
}

std::string ListOptions::Parse(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      help = true;
      return {};
    } else if (arg == "--json") {
      json = true;
    } else if (!IsOperand(arg)) {
      return UnknownOptionProblem(arg);
    } else if (archive.empty()) {
      archive = arg;
    } else {
      // A second operand is refused here rather than taken as a mask, unlike test and extract.
      return "list takes one archive and no item names: " + arg;
    }
  }
  return archive.empty() ? "no archive given" : std::string();
}

std::string CommandOptions::Parse(int argc, char** argv, bool extracting) {
  const char* const command = extracting ? "extract" : "test";
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      help = true;
      return {};
    }
    const bool takesValue = IsOneOf(
        arg, {"--mask", "--attributes", "--exclude", "--password-file", "-d", "--overwrite"});
    const bool extractOnly =
        IsOneOf(arg, {"-d", "--overwrite", "--no-create-dirs", "--keep-corrupted"});
    const bool testOnly = IsOneOf(arg, {"-q", "--quiet"});
    // The option lists are checked before any value is consumed, so an extract-only option given
    // to test is refused even with nothing after it.
    if ((extractOnly && !extracting) || (testOnly && extracting))
      return arg + " is not an option of " + command;
    // i + 1 == argc means the option is the last argument; each branch below then takes argv[++i],
    // so the value is never read as an operand.
    if (takesValue && i + 1 == argc) return arg + " needs a value";
    if (arg == "--mask") {
      masks.push_back(za::Utf16FromUtf8(argv[++i]));
    } else if (arg == "--attributes") {
      if (!ParseAttributes(argv[++i], attributes))
        return std::string("--attributes takes a number, decimal or 0x hexadecimal: ") + argv[i];
    } else if (arg == "--exclude") {
      exclude = za::Utf16FromUtf8(argv[++i]);
    } else if (arg == "--password-file") {
      passwordFile = argv[++i];
    } else if (arg == "-d") {
      folder = argv[++i];
      if (folder.empty()) return "-d needs a folder, not an empty name";
    } else if (arg == "--overwrite") {
      if (!ParseOverwrite(argv[++i], overwrite))
        return std::string("--overwrite takes always, never, prompt, if-newer or if-older: ") +
               argv[i];
    } else if (arg == "--no-create-dirs") {
      createDirs = false;
    } else if (arg == "--keep-corrupted") {
      keepCorrupted = true;
    } else if (testOnly) {
      quiet = true;
    } else if (!IsOperand(arg)) {
      return UnknownOptionProblem(arg);
    } else if (archive.empty()) {
      archive = arg;
    } else {
      // Names after the archive select items as --mask does.
      masks.push_back(za::Utf16FromUtf8(arg));
    }
  }
  // Options alone, or --json with no operand, leave archive empty and are refused.
  return archive.empty() ? "no archive given" : std::string();
}

}  // namespace zipread
