// Splits the updater's key=value texts (the settings file, the manifest) into their lines.
#include "updater/common/key_value_lines.h"

#include <sstream>

namespace tervane {

// All blanks or empty returns early; else "  ab " gives first 2, last 3, length 2, "ab".
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

namespace {

KeyValueLine iniLine(KeyValueLine line) {
  const std::string text = trimmed(line.text);
  using Kind = KeyValueLine::Kind;
  // Tests the trimmed text, so "  ; note" is skipped too; no '=' leaves the default Malformed.
  if (text.empty() || text[0] == ';' || text[0] == '#') {
    line.kind = Kind::Skipped;
  } else if (text.front() == '[') {
    // "[abc" stays unclosed with no key; "[ x ]" gives key "x".
    line.kind = text.back() == ']' ? Kind::Section : Kind::UnclosedSection;
    if (line.kind == Kind::Section) line.key = trimmed(text.substr(1, text.size() - 2));
  } else if (const auto equals = text.find('='); equals != std::string::npos) {
    line.kind = Kind::Pair;
    // Only the first '=' splits: "a = b=c" gives "a" and "b=c".
    line.key = trimmed(text.substr(0, equals));
    line.value = trimmed(text.substr(equals + 1));
  }
  return line;
}

KeyValueLine exactLine(KeyValueLine line) {
  // Nothing is trimmed, so a '\r' stays in the value and blank lines stay Malformed.
  if (const auto equals = line.text.find('='); equals != std::string::npos) {
    line.kind = KeyValueLine::Kind::Pair;
    line.key = line.text.substr(0, equals);
    line.value = line.text.substr(equals + 1);
  }
  return line;
}

}  // namespace

std::vector<KeyValueLine> keyValueLines(const std::string& text, KeyValueForm form) {
  std::vector<KeyValueLine> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string written; std::getline(in, written);) {
    KeyValueLine line;
    // Skipped lines count too, so numbers match the text's lines.
    line.number = ++number;
    line.text = written;
    lines.push_back(form == KeyValueForm::Ini ? iniLine(std::move(line))
                                              : exactLine(std::move(line)));
  }
  return lines;
}

}  // namespace tervane
