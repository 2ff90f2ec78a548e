#include "updater/common/printable_text.h"

#include <gtest/gtest.h>

namespace tervane {
namespace {

// What reaches a log or a terminal: UTF-8 text stays, anything that could
// move the cursor, end a line or be read as a control sequence does not.
TEST(PrintableText, ControlsAndBrokenUtf8AreEscaped) {
  const struct {
    std::string text;
    std::string shown;
    bool printableAscii;
  } cases[] = {
      {"1.0.1", "1.0.1", true},
      {"", "", true},
      {"attività più", "attività più", false},
      {"1.0\n2", "1.0\\x0a2", false},
      {"\x1b[2J\r\x7f", "\\x1b[2J\\x0d\\x7f", false},
      {"\xff", "\\xff", false},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m", false},                    // C1 control: a terminal's CSI
      {"\xc0\xae", "\\xc0\\xae", false},           // overlong "."
      {"\xed\xa0\x80", "\\xed\\xa0\\x80", false},  // a surrogate
      {"\xe2\x82", "\\xe2\\x82", false},           // cut short
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(escapedControls(c.text), c.shown);
    EXPECT_EQ(isPrintableAscii(c.text), c.printableAscii);
  }
}

}  // namespace
}  // namespace tervane
