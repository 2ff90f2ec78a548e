#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/os/file_attributes.h"
#include "archive/os/file_times.h"
#include "archive/os/files.h"
#include "archive/os/folders.h"
#include "archive/os/path_confinement.h"
#include "archive/replacement_file.h"
#include "archive/stream.h"
#include "archive/types.h"
#include "tests/support/temp_dir.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

#ifndef _WIN32
mode_t ModeOf(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}
#endif

TEST(PathConfinementTest, RefusesEverySpellingOfAPathOutsideTheFolderAndNothingElse) {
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
      {u"C:", false},
      {u"a\\b:c", true},  // a colon past a drive letter's place is part of the name
      {u"backup 10:30.log", true},
      {u"logs 10:30\\a.txt", true},
      {u"sub\\C:x", true},
      {u"1:x", true},
      {u":x", true},
      {std::u16string(u"a\0b", 3), false},
      {u"\\\\srv\\share\\x", false},
      {u"a\\\\b", false},
      {u"a//b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsConfinedPath(c.path, TNameRules::Posix), c.confined)
        << NativePath(std::u16string(c.path)) << "|";
}

TEST(FoldersTest, CreatesMissingParentsAndRefusesFilesInTheWay) {
  TempDir dir;
  EXPECT_TRUE(ForceDirectories(test::Utf8Path(dir / "a/b/c/")));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(test::Utf8Path(dir / "a/b")));
  test::WriteFileBytes(dir / "file", {1});
  EXPECT_FALSE(ForceDirectories(test::Utf8Path(dir / "file/sub")));
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_TRUE(FileEntryExists(test::Utf8Path(dir / "file")));
  EXPECT_FALSE(FileEntryExists(test::Utf8Path(dir / "a")));
  EXPECT_FALSE(FileEntryExists(test::Utf8Path(dir / "none")));
}

TEST(FileTimesTest, DosStampGoesOnAsModificationTimeAndComesBack) {
  TempDir dir;
  const fs::path file = dir / "f";
  test::WriteFileBytes(file, {1});
#ifndef _WIN32
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
#endif
  const uint16_t date = ((2021 - 1980) << 9) | (6 << 5) | 15;  // 2021-06-15
  const uint16_t time = (12 << 11) | (34 << 5) | (56 / 2);     // 12:34:56
  {
    TFileStream stream(test::Utf8Path(file), fmOpenReadWriteDenyWrite);
    ASSERT_TRUE(SetModificationTime(stream.Handle(), date, time));
    EXPECT_FALSE(SetModificationTime(stream.Handle(), (41 << 9) | (13 << 5) | 1, 0));  // month 13
  }
  EXPECT_EQ(FileAgeDos(test::Utf8Path(file)), DosStamp(date, time));
#ifndef _WIN32  // the access time is left alone
  struct stat after;
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
#endif
  EXPECT_EQ(FileAgeDos(test::Utf8Path(dir / "none")), -1);
}

#ifndef _WIN32
// Run in a child process: the zone is set through TZ, which the test process
// keeps as it was.
void ExitWithZoneConversionFailures(const char* zone) {
  ::setenv("TZ", zone, 1);
  ::tzset();
  struct Case {
    int year, month, day, hour, minute;
    time_t utc;
  };
  const bool rome = std::string(zone).rfind("CET", 0) == 0;
  const std::vector<Case> cases =
      rome ? std::vector<Case>{{2024, 1, 15, 12, 0, 1705316400},   // winter time
                               {2024, 7, 15, 12, 0, 1721037600},   // summer time
                               {2024, 3, 31, 2, 30, 1711848600},   // skipped: read as winter time
                               {2024, 10, 27, 2, 30, 1729989000}}  // repeated: the first one
           : std::vector<Case>{{2024, 11, 3, 1, 30, 1730611800},   // repeated: the first one
                               {2024, 3, 10, 2, 30, 1710055800}};  // skipped: read as winter time
  int failures = 0;
  for (const Case& c : cases) {
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    time_t utc = 0;
    if (!LocalTimeToUtc(local, utc) || utc != c.utc) {
      std::fprintf(stderr, "%d-%02d-%02d %02d:%02d gave %lld\n", c.year, c.month, c.day, c.hour,
                   c.minute, static_cast<long long>(utc));
      ++failures;
    }
  }
  // Every hour of the year comes back as itself, a repeated one as its first
  // occurrence.
  for (time_t t = 1704067200; t < 1735689600; t += 3600) {
    std::tm local{};
    ::localtime_r(&t, &local);
    time_t utc = 0;
    std::tm back{};
    if (!LocalTimeToUtc(local, utc) || ::localtime_r(&utc, &back) == nullptr ||
        back.tm_mday != local.tm_mday || back.tm_hour != local.tm_hour || utc > t) {
      std::fprintf(stderr, "%lld gave %lld\n", static_cast<long long>(t),
                   static_cast<long long>(utc));
      ++failures;
    }
  }
  std::exit(failures == 0 ? 0 : 1);
}
#endif

TEST(FileTimesTest, LocalTimesConvertWithTheRulesOfTheirDateAcrossSummerTimeChanges) {
#ifdef _WIN32
  GTEST_SKIP() << "sets POSIX TZ rules, which the Windows time-zone functions do not read";
#else
  for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"})
    EXPECT_EXIT(ExitWithZoneConversionFailures(zone), ::testing::ExitedWithCode(0), "") << zone;
#endif
}

TEST(FileAttributesTest, UnixModeOnlyFromUnixItemsAndReadOnlyTakesWriteBits) {
  const struct {
    uint16_t madeBy;
    uint32_t attributes;
    int permissions;
  } cases[] = {
      {0x031E, 0x81ED0000u, 0755}, {0x031E, 0x8FFF0000u, 0777},  // setuid etc. dropped
      {0x0014, 0x81ED0020u, -1},   {0x031E, faArchive, -1},
      {0x031E, 0x01A40000u, 0644},  // no file type
      {0x031E, 0xA1FF0000u, -1},    // a symbolic link
      {0x031E, 0x41ED0010u, -1},    // a folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnixPermissionsOf(c.madeBy, c.attributes), c.permissions) << c.attributes;

  TempDir dir;
  const fs::path file = dir / "f";
  test::WriteFileBytes(file, {1});
  TFileStream stream(test::Utf8Path(file), fmOpenReadWriteDenyWrite);
  ASSERT_TRUE(ApplyAttributes(stream.Handle(), faArchive, 0640));
#ifndef _WIN32  // Windows files keep no permission bits
  EXPECT_EQ(ModeOf(file), 0640u);
#endif
  EXPECT_FALSE(IsReadOnlyFile(test::Utf8Path(file)));
  ASSERT_TRUE(ApplyAttributes(stream.Handle(), faReadOnly | faArchive, -1));
#ifndef _WIN32
  EXPECT_EQ(ModeOf(file), 0440u);
#endif
  EXPECT_TRUE(IsReadOnlyFile(test::Utf8Path(file)));
}

TEST(ReplacementFileTest, ReplacesTheTargetOnlyOnCommit) {
  TempDir dir;
  const fs::path target = dir / "app.dll";
  test::WriteFileBytes(target, {'o', 'l', 'd'});
  fs::permissions(target, fs::perms::owner_read);
  {
    auto abandoned = TReplacementFile::Create(test::Utf8Path(target));
    ASSERT_NE(abandoned, nullptr);
    abandoned->Stream().WriteBuffer("new", 3);
    // Where the system makes unnamed files, the partial file has no name.
    if (!abandoned->TemporaryPath().empty()) {
      EXPECT_TRUE(fs::exists(abandoned->TemporaryPath()));
    }
  }
  EXPECT_EQ(test::ReadFileBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  auto replacement = TReplacementFile::Create(test::Utf8Path(target));
  ASSERT_NE(replacement, nullptr);
  replacement->Stream().WriteBuffer("new", 3);
  EXPECT_TRUE(replacement->Flush());
  ASSERT_TRUE(replacement->Commit());
  replacement.reset();
  EXPECT_EQ(test::ReadFileBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  EXPECT_EQ(TReplacementFile::Create(test::Utf8Path(dir / "missing/x")), nullptr);
}

// A replacement that is given up removes its temporary name only while that
// name is still its own file: a file or a link that took the name meanwhile
// stays, and the link is not followed.
TEST(ReplacementFileTest, RemovesOnlyItsOwnTemporaryName) {
#ifdef _WIN32
  GTEST_SKIP() << "makes symbolic links, which need a privilege on Windows";
#else
  for (const bool link : {false, true}) {
    for (const bool commitFails : {false, true}) {
      TempDir dir;
      const fs::path target = dir / "app.dll";
      test::WriteFileBytes(target, {'o', 'l', 'd'});
      test::WriteFileBytes(dir / "elsewhere", {'e'});
      auto replacement = TReplacementFile::Create(test::Utf8Path(target));
      ASSERT_NE(replacement, nullptr);
      const fs::path temporary = replacement->TemporaryPath();
      if (temporary.empty()) GTEST_SKIP() << "the file is made without a name here";
      const fs::path other = dir / "other";
      if (link)
        fs::create_symlink(dir / "elsewhere", other);
      else
        test::WriteFileBytes(other, {'i', 't', 'e', 'm'});
      fs::rename(other, temporary);
      if (commitFails) {
        // A commit that fails, here on a folder in the target's way, gives
        // the file up the same way.
        fs::remove(target);
        fs::create_directory(target);
        test::WriteFileBytes(target / "inside", {'i'});
        EXPECT_FALSE(replacement->Commit());
      }
      replacement.reset();
      EXPECT_TRUE(fs::exists(fs::symlink_status(temporary))) << link << commitFails;
      EXPECT_EQ(fs::is_symlink(temporary), link);
      EXPECT_EQ(test::ReadFileBytes(dir / "elsewhere"), (std::vector<uint8_t>{'e'}));
    }
  }
#endif
}

// A run that ends while a file is written, without a chance to clean up (as
// when it is killed), leaves the old file as it was and no partial file.
// On commit the old file is replaced, or a folder that took its place
// meanwhile refuses the file and stays with its contents.
TEST(ReplacementFileTest, AnEndedRunLeavesNothingAndAFolderInTheWayStays) {
#ifdef _WIN32
  GTEST_SKIP() << "ends a forked process";
#else
  using Target = TReplacementFile::TTarget;
  TempDir dir;
  const fs::path target = dir / "app.dll";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  test::WriteFileBytes(target, old);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto replacement = TReplacementFile::Create(test::Utf8Path(target), Target::Exists);
    if (!replacement) ::_exit(2);
    replacement->Stream().WriteBuffer("partial", 7);
    ::_exit(replacement->TemporaryPath().empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 1) GTEST_SKIP() << "the file system makes no unnamed files";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadFileBytes(target), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  for (const Target state : {Target::Exists, Target::Absent}) {
    auto replacement = TReplacementFile::Create(test::Utf8Path(target), state);
    ASSERT_NE(replacement, nullptr);
    replacement->Stream().WriteBuffer("new", 3);
    fs::remove_all(target);
    fs::create_directory(target);
    test::WriteFileBytes(target / "inside", {'i'});
    EXPECT_FALSE(replacement->Commit());
    replacement.reset();
    EXPECT_EQ(test::ReadFileBytes(target / "inside"), (std::vector<uint8_t>{'i'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  }
#endif
}

// A new target's file has no name until it is complete; should a file of
// that name appear meanwhile, it is replaced as an existing target is.
TEST(ReplacementFileTest, NewTargetAppearsOnlyOnCommitAndReplacesAFileMadeMeanwhile) {
#ifdef _WIN32
  GTEST_SKIP() << "reads Unix permission bits and locks a folder by them";
#else
  using Target = TReplacementFile::TTarget;
  TempDir dir;
  const fs::path target = dir / "new.dll";
  {
    auto abandoned = TReplacementFile::Create(test::Utf8Path(target), Target::Absent);
    ASSERT_NE(abandoned, nullptr);
    abandoned->Stream().WriteBuffer("new", 3);
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));

  for (const bool madeMeanwhile : {false, true}) {
    auto replacement = TReplacementFile::Create(test::Utf8Path(target), Target::Absent);
    ASSERT_NE(replacement, nullptr);
    replacement->Stream().WriteBuffer("new", 3);
    if (madeMeanwhile) test::WriteFileBytes(target, {'o', 't', 'h', 'e', 'r'});
    ASSERT_TRUE(replacement->Commit()) << madeMeanwhile;
    replacement.reset();
    EXPECT_EQ(test::ReadFileBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(ModeOf(target) & 0600, 0600u);
  }
  EXPECT_EQ(TReplacementFile::Create(test::Utf8Path(dir / "missing/x"), Target::Absent), nullptr);

  // A folder that takes no new file refuses both kinds (unless run with
  // privileges that ignore permission bits).
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) != 0) {
    EXPECT_EQ(TReplacementFile::Create(test::Utf8Path(locked / "x"), Target::Absent), nullptr);
    EXPECT_EQ(TReplacementFile::Create(test::Utf8Path(locked / "x"), Target::Exists), nullptr);
  }
  fs::permissions(locked, fs::perms::owner_all);
#endif
}

}  // namespace
}  // namespace za
