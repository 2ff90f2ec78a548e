/*
 * Tests keyValueLines. It splits text into lines numbered from 1, each with a kind, key and value.
 * Exact form keeps every byte and accepts only key=value lines. Ini form trims spaces, skips blank
 * and comment lines, and recognises section headers.
 */
#include "updater/common/key_value_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tervane {
namespace {

using Kind = KeyValueLine::Kind;

struct Expected {
  Kind kind;
  std::string key;
  std::string value;
};

// One entry per line, empty lines included. A final newline opens no extra line: the five newlines
// in each test give five or seven entries, never one more.
void ExpectLines(const std::string& text, KeyValueForm form,
                 const std::vector<Expected>& expected) {
  const std::vector<KeyValueLine> lines = keyValueLines(text, form);
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(lines[i].number, static_cast<int>(i + 1));
    EXPECT_EQ(lines[i].kind, expected[i].kind);
    EXPECT_EQ(lines[i].key, expected[i].key);
    EXPECT_EQ(lines[i].value, expected[i].value);
  }
}

// A signed text means byte for byte what it says: nothing is trimmed or
// skipped, and a value may hold '='.
TEST(KeyValueLines, TheExactFormKeepsEveryByte) {
  // In Exact form "\r" and a leading space stay in the value. A blank line, a comment and a
  // section header are all Malformed.
  ExpectLines("versione= 1.0\r\n\n; nota\n[s]\nsha256=a=b\n", KeyValueForm::Exact,
              {{Kind::Pair, "versione", " 1.0\r"},
               {Kind::Malformed, "", ""},
               {Kind::Malformed, "", ""},
               {Kind::Malformed, "", ""},
               {Kind::Pair, "sha256", "a=b"}});
}

TEST(KeyValueLines, TheIniFormTrimsSkipsAndOpensSections) {
  // In Ini form the spaces in " [ web ] " are trimmed away. Lines starting with ';' or '#' are
  // Skipped. "[web" without ']' is UnclosedSection, and a line with no '=' is Malformed.
  ExpectLines(" [ web ] \r\n\n; nota\n# nota\n host =  a=b \r\n[web\nsenza uguale\n",
              KeyValueForm::Ini,
              {{Kind::Section, "web", ""},
               {Kind::Skipped, "", ""},
               {Kind::Skipped, "", ""},
               {Kind::Skipped, "", ""},
               {Kind::Pair, "host", "a=b"},
               {Kind::UnclosedSection, "", ""},
               {Kind::Malformed, "", ""}});
}

}  // namespace
}  // namespace tervane
