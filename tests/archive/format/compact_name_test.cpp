// Item names held in place or in a block of their own.
#include "archive/format/compact_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace za {
namespace {

// Names on both sides of the in-place length, with units whose low bit is
// set and a zero unit inside.
std::u16string NameOfLength(size_t n) {
  std::u16string name;
  for (size_t k = 0; k < n; ++k) name.push_back(k == 1 ? u'\0' : static_cast<char16_t>(0x3A9 + k));
  return name;
}

TEST(CompactNameTest, EveryLengthReadsBackAsWritten) {
  for (const size_t n : {0, 1, 2, 3, 4, 5, 8, 300}) {
    SCOPED_TRACE(n);
    const std::u16string text = NameOfLength(n);
    TCompactName name(text);
    EXPECT_EQ(name.View(), text);
    EXPECT_EQ(name.size(), n);
    EXPECT_EQ(name.empty(), n == 0);

    const TCompactName copy = name;
    EXPECT_EQ(copy, text);
    TCompactName moved = std::move(name);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(name.empty());  // NOLINT(bugprone-use-after-move): a moved name is empty

    // Replacing a name by a longer or shorter one, or by a view of itself.
    for (const size_t m : {0, 3, 4, 40}) {
      TCompactName replaced = copy;
      replaced = NameOfLength(m);
      EXPECT_EQ(replaced, NameOfLength(m));
    }
    TCompactName self = copy;
    self = self.View().substr(n / 2);
    EXPECT_EQ(self, text.substr(n / 2));
  }
}

}  // namespace
}  // namespace za
