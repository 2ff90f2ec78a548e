#pragma once

#include <string>
#include <vector>

namespace tervane {

// One line of a "key=value" text, split at its first '='.
struct KeyValueLine {
  enum class Kind {
    Pair,             // key and value
    Section,          // "[name]": key holds the name
    Skipped,          // blank or a comment
    Malformed,        // no '='
    UnclosedSection,  // "[" without "]"
  };
  Kind kind = Kind::Malformed;
  int number = 0;  // from 1
  std::string key;
  std::string value;
  std::string text;  // the line as written
};

// How the text is written:
// - Exact: every line is a pair, read byte for byte (a signed text means
//   exactly what it says);
// - Ini: blanks around names and values are dropped, blank lines and those
//   starting with ';' or '#' skipped, and "[name]" lines open sections.
enum class KeyValueForm { Exact, Ini };

// `s` without blanks (spaces, tabs, line ends) at either end.
std::string trimmed(const std::string& s);

// The text's lines, in order.
std::vector<KeyValueLine> keyValueLines(const std::string& text, KeyValueForm form);

}  // namespace tervane
