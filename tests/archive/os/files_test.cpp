#include "archive/os/files.h"

#include <gtest/gtest.h>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "tests/support/temp_dir.h"

namespace za {
namespace {

TEST(FilesTest, NamePartIsTheTextAfterTheLastSeparatorOrColon) {
  const struct {
    std::u16string path, name;
  } cases[] = {{u"C:\\dir\\a.zip", u"a.zip"},
               {u"/tmp/b.zip", u"b.zip"},
               {u"c.zip", u"c.zip"},
               {u"C:", u""},
               {u"dir\\", u""},
               {u"x:y", u"y"},
               {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(NamePartOf(c.path), c.name);
}

TEST(FilesTest, FoldersAreNotFiles) {
  test::TempDir dir;
  EXPECT_FALSE(FileExists(dir.Path().u16string()));
  test::WriteFileBytes(dir / "f", {1});
  EXPECT_TRUE(FileExists((dir / "f").u16string()));
  EXPECT_TRUE(FileExists((dir.Path().u16string() + u"\\f")));  // either separator
}

TEST(FilesTest, DrivesAAndBAreRemovable) {
  for (const std::u16string path : {u"A:\\setup.zip", u"b:x.zip"})
    EXPECT_TRUE(IsOnRemovableDrive(path));
  EXPECT_FALSE(IsOnRemovableDrive(u"C:\\setup.zip"));
}

// A missing archive on a removable drive is not reported as missing: the
// file layer's own error comes instead.
TEST(FilesTest, AMissingArchiveOnARemovableDriveReachesTheFileLayer) {
  TZipArchive za;
  za.FileName = u"A:\\missing.zip";
  EXPECT_THROW(za.OpenWithMode(fmOpenReadDenyNone), EFOpenError);
  EXPECT_FALSE(za.Active());
}

}  // namespace
}  // namespace za
