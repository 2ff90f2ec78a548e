#include "archive/os/path_confinement.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/os/files.h"

namespace za {
namespace {

constexpr std::string_view kConfined = "";
constexpr std::string_view kDevice = "its name holds a reserved device name";
constexpr std::string_view kTrailing = "its name holds a name ending in a dot or a space";
constexpr std::string_view kStream = "its name holds a colon, which names an alternate data stream";
constexpr std::string_view kDrive = "its name starts with a drive letter";
constexpr std::string_view kOutside = "its name leads out of the output folder";

// Each path under both rule sets: what Windows adds, and that the rules both
// share come first and stay as they are.
TEST(PathConfinementTest, WindowsRefusesDevicesTrailingDotsAndSpacesAndStreams) {
  const struct {
    std::u16string path;
    std::string_view posix, windows;
  } cases[] = {
      {u"a.txt", kConfined, kConfined},
      {u".\\a\\.profile", kConfined, kConfined},
      {u"sub\\", kConfined, kConfined},
      {u"a..b\\..c", kConfined, kConfined},
      {u"console\\nullify.txt", kConfined, kConfined},
      {u"con\\a.txt", kConfined, kDevice},
      {u"sub/NUL", kConfined, kDevice},
      {u"Aux.tar.gz", kConfined, kDevice},
      {u"prn.", kConfined, kDevice},
      {u"nul .txt", kConfined, kDevice},
      {u"lpt1 ", kConfined, kDevice},
      {u"a\\CoM9\\b", kConfined, kDevice},
      {u"COM\u00B9", kConfined, kDevice},
      {u"com0", kConfined, kConfined},
      {u"com10", kConfined, kConfined},
      {u"lpt", kConfined, kConfined},
      {u"x.nul", kConfined, kConfined},
      {u"a.", kConfined, kTrailing},
      {u"sub \\a", kConfined, kTrailing},
      {u"...", kConfined, kTrailing},
      // Windows would make ".. " of "..", a way out.
      {u".. \\a", kConfined, kTrailing},
      {u"a\\..\\b", kOutside, kOutside},
      {u"a\\b:c", kConfined, kStream},
      {u"file.txt::$DATA", kConfined, kStream},
      {u"backup 10:30.log", kConfined, kStream},
      {u"1:x", kConfined, kStream},
      {u":x", kConfined, kStream},
      {u"C:x", kDrive, kDrive},
      {u"a/b\\c.", kConfined, kTrailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NativePath(c.path));
    EXPECT_EQ(UnconfinedReason(c.path, TNameRules::Posix), c.posix);
    EXPECT_EQ(UnconfinedReason(c.path, TNameRules::Windows), c.windows);
    EXPECT_EQ(IsConfinedPath(c.path, TNameRules::Windows), c.windows.empty());
  }
}

TEST(PathConfinementTest, TheBuildsOwnPlatformRulesByDefault) {
  for (const std::u16string path : {u"nul.txt", u"a:b", u"a."}) {
    SCOPED_TRACE(NativePath(path));
    EXPECT_EQ(UnconfinedReason(path), UnconfinedReason(path, kHostNameRules));
  }
#ifdef _WIN32
  EXPECT_EQ(kHostNameRules, TNameRules::Windows);
#else
  EXPECT_EQ(kHostNameRules, TNameRules::Posix);
#endif
}

}  // namespace
}  // namespace za
