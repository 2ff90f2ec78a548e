#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

}  // namespace
}  // namespace za
