/*
 * Exercises the operating-system helpers that extraction relies on: refusing item paths that leave
 * the target folder, creating folders, writing and reading DOS time stamps, mapping stored
 * attributes to Unix permissions, and a replacement file that takes over its target only on
 * commit. POSIX stat and open are called directly to check results and to get file descriptors.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive/os/file_attributes.h"
#include "archive/os/file_times.h"
#include "archive/os/files.h"
#include "archive/os/folders.h"
#include "archive/os/path_confinement.h"
#include "archive/os/replacement_file.h"
#include "archive/types.h"
#include "tests/support/temp_dir.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Keeps the permission and special bits and drops the file-type bits, so results compare against
// plain octal modes.
mode_t ModeOf(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Paths with "..", roots, drive letters, any colon, UNC prefixes or doubled separators are
// refused. Dots inside a name, trailing separators and the empty path are accepted.
TEST(PathConfinementTest, RefusesEverySpellingOfAPathOutsideTheFolder) {
  const struct {
    std::u16string path;
    bool confined;
  } cases[] = {
      {u"a.txt", true},
      {u"sub\\dir\\x.dll", true},
      {u"sub/", true},
      {u"sub\\", true},
      {u"a..b\\..c", true},
      {u"...", true},
      {u".\\a", true},
      {u"", true},
      {u"..", false},
      {u"..\\a", false},
      {u"../a", false},
      {u"a\\..\\..\\b", false},
      {u"a/../b", false},
      {u"a\\..", false},
      {u"\\etc\\passwd", false},
      {u"/etc/passwd", false},
      {u"C:\\x", false},
      {u"c:x", false},
      {u"a\\b:c", false},
      {u"\\\\srv\\share\\x", false},
      {u"a\\\\b", false},
      {u"a//b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsConfinedPath(c.path), c.confined) << NativePath(std::u16string(c.path)) << "|";
}

TEST(FoldersTest, CreatesMissingParentsAndRefusesFilesInTheWay) {
  TempDir dir;
  // A trailing separator is accepted and an existing folder counts as success. A path through a
  // regular file, or an empty path, fails. FileEntryExists is true only for files, not folders.
  EXPECT_TRUE(ForceDirectories((dir / "a/b/c/").string()));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(ForceDirectories((dir / "a/b").string()));
  test::WriteFileBytes(dir / "file", {1});
  EXPECT_FALSE(ForceDirectories((dir / "file/sub").string()));
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_TRUE(FileEntryExists((dir / "file").string()));
  EXPECT_FALSE(FileEntryExists((dir / "a").string()));
  EXPECT_FALSE(FileEntryExists((dir / "none").string()));
}

TEST(FileTimesTest, DosStampGoesOnAsModificationTimeAndComesBack) {
  TempDir dir;
  const fs::path file = dir / "f";
  test::WriteFileBytes(file, {1});
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  // The DOS date keeps year-1980 in bits 9-15, the month in 5-8 and the day in 0-4; the time keeps
  // hours in 11-15, minutes in 5-10 and seconds/2 in 0-4, so 56 s is stored as 28.
  const uint16_t date = ((2021 - 1980) << 9) | (6 << 5) | 15;  // 2021-06-15
  const uint16_t time = (12 << 11) | (34 << 5) | (56 / 2);     // 12:34:56
  const int fd = ::open(file.c_str(), O_RDWR);
  ASSERT_TRUE(SetModificationTime(fd, date, time));
  // Month 13 cannot be converted, so the call reports failure.
  EXPECT_FALSE(SetModificationTime(fd, (41 << 9) | (13 << 5) | 1, 0));  // month 13
  ::close(fd);
  EXPECT_EQ(FileAgeDos(file.string()), DosStamp(date, time));
  struct stat after;
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // Setting the modification time must leave the access time as it was.
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(FileAgeDos((dir / "none").string()), -1);
}

// The high byte of madeBy is the host: 3 is Unix, and only Unix items give permissions. Their mode
// is the upper 16 bits of the attributes, and only regular files, or entries with no type bits,
// qualify.
TEST(FileAttributesTest, UnixModeOnlyFromUnixItemsAndReadOnlyTakesWriteBits) {
  const struct {
    uint16_t madeBy;
    uint32_t attributes;
    int permissions;
  } cases[] = {
      {0x031E, 0x81ED0000u, 0755},
      {0x031E, 0x8FFF0000u, 0777},  // setuid etc. dropped
      {0x0014, 0x81ED0020u, -1},
      {0x031E, faArchive, -1},
      {0x031E, 0x01A40000u, 0644},  // no file type
      {0x031E, 0xA1FF0000u, -1},    // a symbolic link
      {0x031E, 0x41ED0010u, -1},    // a folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnixPermissionsOf(c.madeBy, c.attributes), c.permissions) << c.attributes;

  TempDir dir;
  const fs::path file = dir / "f";
  test::WriteFileBytes(file, {1});
  const int fd = ::open(file.c_str(), O_RDWR);
  ASSERT_TRUE(ApplyAttributes(fd, faArchive, 0640));
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_FALSE(IsReadOnlyFile(file.string()));
  ASSERT_TRUE(ApplyAttributes(fd, faReadOnly | faArchive, -1));
  // The read-only flag with no permissions given removes the write bits, so 0640 becomes 0440.
  EXPECT_EQ(ModeOf(file), 0440u);
  EXPECT_TRUE(IsReadOnlyFile(file.string()));
  ::close(fd);
}

TEST(ReplacementFileTest, ReplacesTheTargetOnlyOnCommit) {
  TempDir dir;
  const fs::path target = dir / "app.dll";
  test::WriteFileBytes(target, {'o', 'l', 'd'});
  // The target is made owner-read-only so the commit has to replace a file it may not write.
  fs::permissions(target, fs::perms::owner_read);
  {
    auto abandoned = TReplacementFile::Create(target.string());
    ASSERT_NE(abandoned, nullptr);
    abandoned->Stream().WriteBuffer("new", 3);
    EXPECT_TRUE(fs::exists(abandoned->TemporaryPath()));
  }
  EXPECT_EQ(test::ReadFileBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // Dropping an uncommitted replacement removes its temporary file: only the target is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  auto replacement = TReplacementFile::Create(target.string());
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().WriteBuffer("new", 3);
  EXPECT_TRUE(replacement->Flush());
  ASSERT_TRUE(replacement->Commit());
  replacement.reset();
  EXPECT_EQ(test::ReadFileBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  // Commit puts the new file in the target's place, so again only one entry is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  // Create returns null when the target's folder does not exist.
  EXPECT_EQ(TReplacementFile::Create((dir / "missing/x").string()), nullptr);
}

}  // namespace
}  // namespace za
