#include "archive/selection/item_filter.h"

#include <gtest/gtest.h>

#include "archive/types.h"

namespace za {
namespace {

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

TEST(ItemFilterTest, AttributeTestLooksAtHiddenSystemVolumeAndFolderOnly) {
  constexpr uint32_t kUpdaterSet = kDefaultSearchAttr;
  const struct {
    uint32_t item, search;
    bool passes;
  } cases[] = {
      {faHidden, kUpdaterSet, true},      {faDirectory, kUpdaterSet, true},
      {faSysFile, kUpdaterSet, true},     {faHidden, faArchive, false},
      {faReadOnly, faArchive, true},      {faDirectory, faArchive, false},
      {faArchive | faNormal, 0, true},    {faHidden | faSysFile, faHidden, false},
      {0x81ED0000u | faArchive, 0, true},  // Unix mode bits are ignored
  };
  for (const auto& c : cases)
    EXPECT_EQ(PassesAttributeTest(c.item, c.search), c.passes) << c.item << " in " << c.search;
}

TEST(ItemFilterTest, DrivePartIsALetterAndColonOrANetworkShare) {
  const struct {
    std::u16string path, drive;
  } cases[] = {
      {u"C:\\data\\*.txt", u"C:"},
      {u"c:", u"c:"},
      {u"\\\\srv\\share\\a\\b", u"\\\\srv\\share"},
      {u"\\\\srv\\share", u"\\\\srv\\share"},
      {u"data\\x", u""},
      {u"\\data", u""},
      {u"1:x", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DrivePart(c.path), c.drive) << Narrow(c.path);
}

TEST(ItemFilterTest, SearchMaskLosesItsDriveUnlessKeptAndUsesSlashes) {
  EXPECT_EQ(NormaliseSearchMask(u"C:\\data\\*.txt", false), u"/data/*.txt");
  EXPECT_EQ(NormaliseSearchMask(u"C:\\data\\*.txt", true), u"C:/data/*.txt");
  EXPECT_EQ(NormaliseSearchMask(u"docs\\*.txt", false), u"docs/*.txt");
}

TEST(ItemFilterTest, NameTestUsesWholeNameOrNamePartAndExcludesWithSlashes) {
  const struct {
    std::u16string name, mask, exclude;
    bool passes;
  } cases[] = {
      {u"docs/readme.txt", u"readme.txt", u"", true},
      {u"docs/a.txt", u"docs/*.txt", u"", true},
      {u"docs/a.txt", u"*.txt", u"docs\\*.txt", true},
      {u"docs/a.txt", u"*.txt", u"docs/*.txt", false},
      {u"bin/", u"*.", u"", true},
      {u"a.txt", u"*.", u"", false},
      {u"README", u"*.", u"", true},
      {u"sub/", u"sub", u"", true},
      {u"a/b/c.dll", u"*.*", u"", true},
      {u"a/b/c.dll", u"*.*", u"*.dll", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PassesNameTest(c.name, c.mask, c.exclude), c.passes)
        << Narrow(c.name) << " ~ " << Narrow(c.mask) << " - " << Narrow(c.exclude);
}

TEST(ItemFilterTest, SearchFolderIsTheLowerCasedFolderPart) {
  EXPECT_EQ(SearchFolderOf(u"Docs/Sub/a.txt"), u"docs\\sub\\");
  EXPECT_EQ(SearchFolderOf(u"Docs/Sub/"), u"docs\\");
  EXPECT_EQ(SearchFolderOf(u"a.txt"), u"");
  EXPECT_EQ(SearchFolderOf(u"docs/*.txt"), u"docs\\");
}

}  // namespace
}  // namespace za
