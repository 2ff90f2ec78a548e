#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive/types.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

#ifndef _WIN32
mode_t PermissionsOf(const std::filesystem::path& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}
#endif

// An item from an archive without Unix modes replaces an executable: the
// new file keeps the old one's permission bits, and the item's read-only
// attribute still decides the write bits.
TEST(ReplacedPermissionsTest, ReplacementKeepsTheReplacedFilesModes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no Unix permission bits to keep";
#else
  const struct {
    mode_t before;
    uint32_t attributes;
    mode_t after;
  } cases[] = {
      {0755, 0x20, 0755},
      {0750, 0x21, 0550},
      {0555, 0x20, 0755},
  };
  for (const auto& c : cases) {
    test::ZipEntry entry = test::StoredEntry("tervane.exe", "new release");
    entry.externalAttributes = c.attributes;
    test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
    std::filesystem::create_directories(fixture.Target());
    test::WriteFileBytes(fixture.TargetFile("tervane.exe"), test::BytesOf("old release"));
    ::chmod(fixture.TargetFile("tervane.exe").c_str(), c.before);
    fixture.ExtractAll();
    EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("tervane.exe")), test::BytesOf("new release"));
    EXPECT_EQ(PermissionsOf(fixture.TargetFile("tervane.exe")), c.after) << std::oct << c.before;
  }
#endif
}

// A file's mode is what the item, the umask and a replaced file say, whether
// the file is made with it or given it later: the item's own bits less the
// umask, else a new file's 0666 less the umask or the replaced file's bits
// (its owner may write); a read-only item then loses every write bit. Without
// the item's attributes only the first step is taken.
TEST(ReplacedPermissionsTest, ModesFollowTheItemTheUmaskAndTheReplacedFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no Unix permission bits and no umask";
#else
  constexpr mode_t kUmask = 027;
  const struct {
    int itemMode;  // -1: an item without a Unix mode
    uint32_t attributes;
    int replacedMode;  // -1: nothing to replace
    bool setAttributes;
    mode_t expected;
  } cases[] = {
      {-1, faArchive, -1, true, 0640},
      {-1, faReadOnly | faArchive, -1, true, 0440},
      {0777, faArchive, -1, true, 0750},
      {0777, faReadOnly | faArchive, -1, true, 0550},
      {0604, faArchive, -1, true, 0600},
      {-1, faArchive, 0705, true, 0705},
      {-1, faReadOnly | faArchive, 0705, true, 0505},
      {0777, faArchive, 0644, true, 0750},
      {0777, faArchive, -1, false, 0640},
      {0777, faReadOnly | faArchive, 0505, false, 0705},
  };
  const mode_t previousUmask = ::umask(kUmask);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.itemMode << " " << c.attributes << " "
                                      << c.replacedMode << " " << c.setAttributes);
    test::ZipEntry entry = test::StoredEntry("tool", "new");
    if (c.itemMode >= 0) {
      entry.versionMadeBy = 0x031E;
      entry.externalAttributes =
          test::UnixExternalAttributes(S_IFREG | static_cast<uint32_t>(c.itemMode), c.attributes);
    } else {
      entry.externalAttributes = c.attributes;
    }
    test::ArchiveFixture fixture(test::ZipWriter().Add(entry));
    if (c.replacedMode >= 0) {
      test::WriteFileBytes(fixture.TargetFile("tool"), test::BytesOf("old"));
      ::chmod(fixture.TargetFile("tool").c_str(), static_cast<mode_t>(c.replacedMode));
    }
    fixture.Archive().Options.SetAttributes = c.setAttributes;
    fixture.ExtractAll();
    EXPECT_EQ(test::ReadFileBytes(fixture.TargetFile("tool")), test::BytesOf("new"));
    EXPECT_EQ(PermissionsOf(fixture.TargetFile("tool")), c.expected);
  }
  ::umask(previousUmask);
#endif
}

}  // namespace
}  // namespace za
