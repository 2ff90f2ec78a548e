/*
 * Tests release ordering. compareReleases compares two strings byte by byte as unsigned values,
 * not as numbers. When one string is a prefix of the other, the longer is greater. isNewerRelease
 * tells whether the available release sorts after the current one.
 */
#include "updater/common/release_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tervane {
namespace {

struct ReleaseCase {
  const char* available;
  bool newer;
};

// Names the case with digits, letters and full stops only; other bytes as hex.
void PrintTo(const ReleaseCase& c, std::ostream* os) {
  *os << (c.newer ? "newer " : "not newer ");
  // Builds a readable test name: letters, digits and '.' as they are, any other byte as '%' and
  // hex.
  for (unsigned char b : std::string(c.available)) {
    if (std::isalnum(b) || b == '.')
      *os << b;
    else
      *os << "%" << std::hex << static_cast<int>(b) << std::dec;
  }
  // An empty string would otherwise print nothing after the prefix.
  if (!*c.available) *os << "empty";
}

class NewerThanCurrent : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(NewerThanCurrent, ComparesBytesNotNumbers) {
  EXPECT_EQ(isNewerRelease(GetParam().available, "1.0.0.0"), GetParam().newer)
      << "available: \"" << GetParam().available << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Releases, NewerThanCurrent,
    ::testing::Values(ReleaseCase{"1.0.0.1", true}, ReleaseCase{"1.0.1", true},
                      ReleaseCase{"2", true}, ReleaseCase{"1.0.0.0.1", true},
                      ReleaseCase{"10.0.0.0", true}, ReleaseCase{"1.0.0.0", false},
                      ReleaseCase{"0.9.9.9", false}, ReleaseCase{"", false},
                      ReleaseCase{" 2", false}, ReleaseCase{"1.0.0", false},
                      ReleaseCase{"1.0.0.0 ", true}, ReleaseCase{"a", true},
                      ReleaseCase{"\xC3\xA0", true}));  // a byte above 127 is not negative

TEST(CompareReleases, IsAnOrder) {
  EXPECT_EQ(compareReleases("", ""), 0);
  EXPECT_LT(compareReleases("1.0", "1.0.0"), 0);
  EXPECT_GT(compareReleases("1.0.0", "1.0"), 0);
  // '9' is 0x39 and ':' is 0x3A, so "1:0" sorts after "1.9".
  EXPECT_LT(compareReleases("1.9", "1:0"), 0);
  // 0xFF must count as 255. Read as a signed char it would sort below 0x7F.
  EXPECT_GT(compareReleases("\xFF", "\x7F"), 0);
}

}  // namespace
}  // namespace tervane
