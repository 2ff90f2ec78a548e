#include "archive/os/case_mapping.h"

#include <gtest/gtest.h>

namespace za {
namespace {

TEST(CaseMappingTest, FoldsLettersOfEveryScriptAndLeavesTheRest) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"README.TXT", u"readme.txt"},
      {u"\u00C0\u00C9\u00D6", u"\u00E0\u00E9\u00F6"},  // ÀÉÖ
      {u"\u0394\u03A9", u"\u03B4\u03C9"},              // ΔΩ
      {u"\u0416", u"\u0436"},                          // Ж
      {u"\u00DF", u"\u00DF"},  // ß has no single-unit upper/lower pair change
      {u"\u0130", u"\u0130"},  // İ lowers to two units: left alone
      {u"a/B\\C:1", u"a/b\\c:1"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerCase(c.in), c.out);
}

}  // namespace
}  // namespace za
