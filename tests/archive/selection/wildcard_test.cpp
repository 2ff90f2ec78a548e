#include "archive/selection/wildcard.h"

#include <gtest/gtest.h>

namespace za {
namespace {

struct MatchCase {
  std::u16string name, mask;
  bool matches;
};

TEST(WildcardMatchTest, MatchesStarsQuestionMarksAndFoldedCase) {
  const MatchCase cases[] = {
      {u"abc", u"abc", true},
      {u"abc", u"ABC", true},
      {u"abc", u"ab", false},
      {u"ab", u"abc", false},
      {u"abc", u"a?c", true},
      {u"ac", u"a?c", false},
      {u"abc", u"*", true},
      {u"", u"*", true},
      {u"", u"", true},
      {u"a", u"", false},
      {u"", u"**", true},
      {u"a", u"a**", true},
      {u"abc", u"A*", true},
      {u"docs/a.txt", u"*.txt", true},
      {u"a.txt.bak", u"*.txt", false},
      {u"aXbXc", u"a*b*c", true},
      {u"abcbd", u"a*bd", true},
      {u"abcbe", u"a*bd", false},
      {u"anything", u"*.*", true},
      {u"\u00C0b", u"\u00E0B", true},  // À / à
      {u"\u0416", u"\u0436", true},    // Ж / ж
      {u"x", u"?*?", false},
      {u"xy", u"?*?", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.name, c.mask, true), c.matches)
        << std::string(c.name.begin(), c.name.end()) << " ~ "
        << std::string(c.mask.begin(), c.mask.end());
  }
}

TEST(WildcardMatchTest, ComparesExactlyWhenCaseCounts) {
  EXPECT_FALSE(WildcardMatch(u"abc", u"ABC", false));
  EXPECT_TRUE(WildcardMatch(u"aBc", u"a?c", false));
}

TEST(WildcardMatchTest, ManyStarsAgainstALongNameAnswerPromptly) {
  const std::u16string name(4000, u'a');
  EXPECT_FALSE(WildcardMatch(name, u"*a*a*a*a*a*a*a*a*a*a*b", true));
}

TEST(MatchesMaskTest, AppliesTheFileMaskRules) {
  const MatchCase cases[] = {
      {u"readme", u"*.*", true},
      {u"", u"*.*", true},
      {u"a.txt", u"*.*", true},
      {u"anything", u"", false},
      {u"README", u"*.", true},
      {u"bin", u"*.", true},
      {u"a.txt", u"*.", false},
      {u"x.", u"x", true},
      {u"x.", u"*.", true},
      {u"abc", u"abc.", true},
      {u"abc.d", u"abc.", false},
      {u"dir.d\\abc", u"*.", true},
      {u"docs/readme.txt", u"*.txt", true},
      {u"docs/readme.txt", u"readme.txt", false},
      {u"a.txt", u"*.*.txt", true},
      {u"ABC.TXT", u"abc.txt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches)
        << std::string(c.name.begin(), c.name.end()) << " ~ "
        << std::string(c.mask.begin(), c.mask.end());
  }
}

}  // namespace
}  // namespace za
