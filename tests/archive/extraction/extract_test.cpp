#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "archive/errors.h"
#include "archive/os/file_times.h"
#include "archive/os/unicode.h"
#include "archive/stream.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/scripted_prompt.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::ArchiveFixture;
using test::Bytes;
using test::ZipEntry;
using test::ZipWriter;

#ifdef NAME_MAX
constexpr size_t kLongestName = NAME_MAX;
#else
constexpr size_t kLongestName = 255;  // Windows' longest name part, in UTF-16 units
#endif

std::string ReadText(const fs::path& path) {
  const Bytes bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

// The permission bits; on Windows all but the write bits follow from the
// read-only attribute.
unsigned PermissionsOf(const fs::path& path) {
  return static_cast<unsigned>(fs::status(path).permissions()) & 07777;
}

ZipEntry Damaged(const std::string& name, const std::string& content) {
  ZipEntry entry = test::DeflatedEntry(name, content);
  entry.crc32 = *entry.crc32 ^ 1;
  return entry;
}

// The failure decisions taken, and the answers to give, in order.
struct FailureLog {
  std::vector<std::pair<std::string, int32_t>> failures;
  std::vector<std::string> messages;
  std::vector<TZAAction> answers;

  void Install(TZipArchive& archive) {
    archive.OnProcessFileFailure = [this](TComponent*, const std::u16string& name,
                                          TZAProcessOperation, int32_t nativeError, int32_t,
                                          const std::u16string& message, TZAAction& action) {
      failures.emplace_back(Utf8FromUtf16(name), nativeError);
      messages.push_back(Utf8FromUtf16(message));
      if (!answers.empty()) {
        action = answers.front();
        answers.erase(answers.begin());
      }
    };
  }
};

TEST(ExtractTest, WritesFilesAndFoldersWithTheirStampsAndAttributes) {
  ZipEntry unixTool = test::StoredEntry("sub/dir/x.dll", "binary");
  unixTool.versionMadeBy = 0x031E;
  unixTool.externalAttributes = test::UnixExternalAttributes(S_IFREG | 0750, faArchive);
  unixTool.modDate = ((2019 - 1980) << 9) | (3 << 5) | 4;
  unixTool.modTime = (5 << 11) | (6 << 5) | 4;
  ZipEntry readOnly = test::DeflatedEntry("ro.txt", "read only");
  readOnly.externalAttributes = faReadOnly | faArchive;
  ArchiveFixture fixture(ZipWriter()
                             .Add(unixTool)
                             .Add(readOnly)
                             .Add(test::FolderEntry("made/"))
                             .Add(test::FolderEntry("flagged"))
                             .Add(test::StoredEntry("empty.txt", "")));
  fixture.ExtractAll();
  // "flagged" has the folder attribute without the "/": a folder all the same.
  EXPECT_EQ(fixture.TargetEntries(),
            (std::vector<std::string>{"empty.txt", "flagged/", "made/", "ro.txt", "sub/",
                                      "sub/dir/", "sub/dir/x.dll"}));
  EXPECT_EQ(ReadText(fixture.TargetFile("sub/dir/x.dll")), "binary");
  EXPECT_EQ(FileAgeDos(test::Utf8Path(fixture.TargetFile("sub/dir/x.dll"))),
            DosStamp(unixTool.modDate, unixTool.modTime));
#ifndef _WIN32  // Windows files have no Unix permission bits
  EXPECT_EQ(PermissionsOf(fixture.TargetFile("sub/dir/x.dll")), 0750u);
#endif
  EXPECT_EQ(PermissionsOf(fixture.TargetFile("ro.txt")) & 0222, 0u);
  EXPECT_EQ(fixture.Archive().ProcessedCount(), 5);
  EXPECT_EQ(fixture.Archive().SelectedCount(), 5);
}

TEST(ExtractTest, WithoutCreateDirsItemsLoseTheirFoldersButNotWhatFollowsAColon) {
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("sub/dir/x.dll", "x"))
                             .Add(test::StoredEntry("logs 10:30/backup 10:30.log", "log")));
  fixture.Archive().Options.CreateDirs = false;
  fixture.ExtractAll();
#ifdef _WIN32  // the colon would name a stream of another file: refused
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"x.dll"}));
#else
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"backup 10:30.log", "x.dll"}));
#endif
}

TEST(ExtractTest, EventsComeInTheirOrder) {
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("a/one.txt", "1"))
                             .Add(test::DeflatedEntry("two.txt", "22")));
  TZipArchive& archive = fixture.Archive();
  std::vector<std::string> events;
  auto phase = [](TZAProgressPhase p) {
    return p == ppStart ? "start" : p == ppEnd ? "end" : "process";
  };
  archive.OnOverallProgress = [&](TComponent*, double progress, TZAProcessOperation,
                                  TZAProgressPhase p, bool&) {
    events.push_back(std::string("overall ") + phase(p) + " " + std::to_string(int(progress)));
  };
  archive.OnFileProgress = [&](TComponent*, const std::u16string& name, double progress,
                               TZAProcessOperation, TZAProgressPhase p, bool&) {
    events.push_back("file " + Utf8FromUtf16(name) + " " + phase(p) + " " +
                     std::to_string(int(progress)));
  };
  archive.OnConfirmProcessFile = [&](TComponent*, const std::u16string& name,
                                     TZAProcessOperation operation, bool& confirm) {
    EXPECT_TRUE(confirm);
    EXPECT_EQ(operation, poExtract);
    events.push_back("confirm " + Utf8FromUtf16(name));
  };
  archive.OnExtractFile = [&](TComponent*, std::u16string& name, uint32_t&, const std::string&) {
    events.push_back("extract " + Utf8FromUtf16(name));
  };
  fixture.ExtractAll();
  EXPECT_EQ(events, (std::vector<std::string>{
                        "overall start 0", "confirm a\\one.txt", "file a\\one.txt start 0",
                        "extract a\\one.txt", "file a\\one.txt process 100", "overall process 50",
                        "file a\\one.txt end 100", "confirm two.txt", "file two.txt start 0",
                        "extract two.txt", "file two.txt process 0", "overall process 50",
                        "file two.txt end 100", "overall end 100"}));
}

TEST(ExtractTest, EmptySelectionRaisesOnlyTheTwoOverallEvents) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("a.txt", "a")));
  int overall = 0, other = 0;
  fixture.Archive().OnOverallProgress = [&](TComponent*, double, TZAProcessOperation,
                                            TZAProgressPhase, bool&) { ++overall; };
  fixture.Archive().OnConfirmProcessFile = [&](TComponent*, const std::u16string&,
                                               TZAProcessOperation, bool&) { ++other; };
  fixture.Archive().ExtractByMask(u"*.none", kDefaultSearchAttr, u"");
  EXPECT_EQ(overall, 2);
  EXPECT_EQ(other, 0);
}

TEST(ExtractTest, DeclinedItemsAreNeitherWrittenNorCounted) {
  ArchiveFixture fixture(
      ZipWriter().Add(test::StoredEntry("a.txt", "a")).Add(test::StoredEntry("b.txt", "b")));
  fixture.Archive().OnConfirmProcessFile = [](TComponent*, const std::u16string& name,
                                              TZAProcessOperation,
                                              bool& confirm) { confirm = name != u"a.txt"; };
  fixture.ExtractAll();
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(fixture.Archive().ProcessedCount(), 1);
}

TEST(ExtractTest, OverwriteModesDecideOverAnExistingFile) {
  const uint16_t itemDate = ((2020 - 1980) << 9) | (6 << 5) | 15;
  const uint16_t itemTime = 12 << 11;
  const uint16_t olderDate = itemDate - 1, newerDate = itemDate + 1;
  const struct {
    TZAOverwriteMode mode;
    uint16_t existingDate;
    bool promptAnswer;
    bool replaced;
  } cases[] = {
      {omAlways, itemDate, false, true},    {omNever, olderDate, false, false},
      {omIfNewer, olderDate, false, true},  {omIfNewer, itemDate, false, false},
      {omIfNewer, newerDate, false, false}, {omIfOlder, newerDate, false, true},
      {omIfOlder, itemDate, false, false},  {omIfOlder, olderDate, false, false},
      {omPrompt, itemDate, true, true},     {omPrompt, itemDate, false, false},
  };
  for (const auto& c : cases) {
    ZipEntry entry = test::StoredEntry("app.dll", "new");
    entry.modDate = itemDate;
    entry.modTime = itemTime;
    ArchiveFixture fixture(ZipWriter().Add(entry));
    const fs::path target = fixture.TargetFile("app.dll");
    WriteText(target, "old");
    {
      TFileStream file(test::Utf8Path(target), fmOpenReadWriteDenyWrite);
      SetModificationTime(file.Handle(), c.existingDate, itemTime);
    }
    TZipArchive& archive = fixture.Archive();
    archive.Options.OverwriteMode = c.mode;
    std::vector<std::string> asked;
    archive.OnConfirmOverwrite = [&](TComponent*, const std::u16string& source,
                                     std::u16string& dest, bool& confirm) {
      asked.push_back(Utf8FromUtf16(source) + " -> " + Utf8FromUtf16(dest));
      confirm = c.promptAnswer;
    };
    fixture.ExtractAll();
    EXPECT_EQ(ReadText(target), c.replaced ? "new" : "old") << int(c.mode) << " " << c.existingDate;
    EXPECT_EQ(asked.size(), c.mode == omPrompt ? 1u : 0u);
    if (!asked.empty()) {
      EXPECT_EQ(asked[0], "app.dll -> " + test::Utf8Path(fixture.Target()) + "/app.dll");
    }
    EXPECT_EQ(archive.ProcessedCount(), 1);  // passed over counts as finished
  }
}

// The DOS stamp sets the file's time and is what if-newer and if-older
// compare; an extended timestamp field that says otherwise changes neither,
// so extracting the same archive again keeps the file.
TEST(ExtractTest, SecondExtractionKeepsTheFileWhateverItsExtendedTimestampSays) {
  constexpr uint16_t kExtendedTimestampId = 0x5455;  // "UT": flags, then Unix times
  constexpr uint8_t kHasModificationTime = 1;
  const uint16_t itemDate = ((2020 - 1980) << 9) | (6 << 5) | 15;
  const uint16_t itemTime = (12 << 11) | (30 << 5) | (10 / 2);
  std::tm local{};
  local.tm_year = 2020 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 12;
  local.tm_min = 30;
  local.tm_sec = 10;
  local.tm_isdst = -1;
  const time_t stamp = std::mktime(&local);
  // One odd second before the stamp, as an archiver rounding up to the DOS
  // stamp's two seconds leaves it, and a day after it.
  for (const time_t extended : {stamp - 1, stamp + 86400}) {
    for (const TZAOverwriteMode mode : {omIfNewer, omIfOlder}) {
      ZipEntry entry = test::StoredEntry("app.dll", "new");
      entry.modDate = itemDate;
      entry.modTime = itemTime;
      Bytes field = {kHasModificationTime, 0, 0, 0, 0};
      test::PutLE32(field, 1, static_cast<uint32_t>(extended));
      entry.localExtra = entry.centralExtra = test::ExtraField(kExtendedTimestampId, field);
      ArchiveFixture fixture(ZipWriter().Add(entry));
      fixture.Archive().Options.OverwriteMode = mode;
      const fs::path target = fixture.TargetFile("app.dll");
      fixture.ExtractAll();
#ifdef _WIN32
      EXPECT_EQ(FileAgeDos(test::Utf8Path(target)), DosStamp(itemDate, itemTime));
      (void)stamp;
      // Marked, with its time kept, to tell whether the second run replaces it.
      const fs::file_time_type first = fs::last_write_time(target);
      WriteText(target, "kept");
      fs::last_write_time(target, first);
#else
      struct stat first;
      ASSERT_EQ(::stat(target.c_str(), &first), 0);
      EXPECT_EQ(first.st_mtime, stamp) << extended - stamp;

      // Marked, with its time kept, to tell whether the second run replaces it.
      WriteText(target, "kept");
      const timespec times[2] = {first.st_atim, first.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
#endif
      fixture.ExtractAll();
      EXPECT_EQ(ReadText(target), "kept") << extended - stamp << " " << int(mode);
      EXPECT_EQ(fixture.Archive().ProcessedCount(), 1);
    }
  }
}

// An item may have the very name of the extractor's temporary files: it is
// extracted, counted and stays, beside items that replace existing files or
// fail, through temporary files in the same folders; extracted again, it is
// replaced like any other file.
TEST(ExtractTest, AnItemNamedLikeATemporaryFileIsExtractedAndStays) {
  const std::string lookalike = ".za-extract-0000abcd-0.tmp";
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("app.dll", "new"))
                             .Add(test::StoredEntry(lookalike, "item"))
                             .Add(Damaged("lib.dll", "new"))
                             .Add(test::StoredEntry("sub/" + lookalike, "item in sub"))
                             .Add(test::StoredEntry("sub/app.dll", "new")));
  WriteText(fixture.TargetFile("app.dll"), "old");
  WriteText(fixture.TargetFile("lib.dll"), "old");
  WriteText(fixture.TargetFile("sub/app.dll"), "old");
  FailureLog log;
  log.Install(fixture.Archive());
  for (int run = 0; run < 2; ++run) {
    fixture.ExtractAll();
    EXPECT_EQ(fixture.TargetEntries(),
              (std::vector<std::string>{lookalike, "app.dll", "lib.dll", "sub/", "sub/" + lookalike,
                                        "sub/app.dll"}))
        << run;
    EXPECT_EQ(ReadText(fixture.TargetFile(lookalike)), "item");
    EXPECT_EQ(ReadText(fixture.TargetFile("sub/" + lookalike)), "item in sub");
    EXPECT_EQ(ReadText(fixture.TargetFile("lib.dll")), "old");
    EXPECT_EQ(fixture.Archive().WrittenCount(), 4);
  }
  EXPECT_EQ(log.failures.size(), 2u);  // lib.dll, once a run
}

TEST(ExtractTest, PromptWithoutHandlerAsksAndNoToAllKeepsEveryLaterFile) {
  ArchiveFixture fixture(
      ZipWriter().Add(test::StoredEntry("a.txt", "new")).Add(test::StoredEntry("b.txt", "new")));
  WriteText(fixture.TargetFile("a.txt"), "old");
  WriteText(fixture.TargetFile("b.txt"), "old");
  test::ScriptedPrompt prompt;
  prompt.answers = {TModalResult::NoToAll};
  fixture.Archive().SetPrompt(&prompt);
  fixture.Archive().Options.OverwriteMode = omPrompt;
  fixture.ExtractAll();
  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_EQ(prompt.questions[0].text,
            "Overwrite file \"" + test::Utf8Path(fixture.Target()) + "/a.txt\" with \"a.txt\"");
  EXPECT_EQ(ReadText(fixture.TargetFile("a.txt")), "old");
  EXPECT_EQ(ReadText(fixture.TargetFile("b.txt")), "old");
  EXPECT_EQ(fixture.Archive().Options.OverwriteMode, omNever);
}

TEST(ExtractTest, ReadOnlyTargetIsReplacedOnlyWhenAllowed) {
  for (const bool replaceReadOnly : {false, true}) {
    ZipEntry entry = test::StoredEntry("app.dll", "new");
    entry.externalAttributes = faReadOnly | faArchive;
    ArchiveFixture fixture(ZipWriter().Add(entry));
    const fs::path target = fixture.TargetFile("app.dll");
    WriteText(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    fixture.Archive().Options.ReplaceReadOnly = replaceReadOnly;
    fixture.ExtractAll();
    EXPECT_EQ(ReadText(target), replaceReadOnly ? "new" : "old");
    EXPECT_EQ(PermissionsOf(target) & 0222, 0u);
  }
}

TEST(ExtractTest, FailureDecisionRetriesIgnoresOrAborts) {
  const struct {
    std::vector<TZAAction> answers;
    size_t decisions;
    std::vector<std::string> written;
  } cases[] = {
      {{fxaIgnore}, 1, {"a.txt", "c.txt"}},
      {{fxaRetry, fxaRetry, fxaIgnore}, 3, {"a.txt", "c.txt"}},
      {{fxaAbort}, 1, {"a.txt"}},
  };
  for (const auto& c : cases) {
    ArchiveFixture fixture(ZipWriter()
                               .Add(test::StoredEntry("a.txt", "a"))
                               .Add(Damaged("b.txt", "bbbb"))
                               .Add(test::StoredEntry("c.txt", "c")));
    FailureLog log;
    log.answers = c.answers;
    log.Install(fixture.Archive());
    fixture.ExtractAll();
    ASSERT_EQ(log.failures.size(), c.decisions);
    EXPECT_EQ(log.failures[0], (std::pair<std::string, int32_t>{"b.txt", neEntryDataInvalid}));
    EXPECT_EQ(fixture.TargetEntries(), c.written);
  }
}

TEST(ExtractTest, RetryWritesTheItemOnceTheObstacleIsGone) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("lib/x.dll", "x")));
  WriteText(fixture.TargetFile("lib"), "a file where the folder belongs");
  int decisions = 0;
  fixture.Archive().OnProcessFileFailure = [&](TComponent*, const std::u16string&,
                                               TZAProcessOperation, int32_t nativeError, int32_t,
                                               const std::u16string&, TZAAction& action) {
    ++decisions;
    EXPECT_EQ(nativeError, neCreateOutputDirectory);
    fs::remove(fixture.TargetFile("lib"));
    action = fxaRetry;
  };
  fixture.ExtractAll();
  EXPECT_EQ(decisions, 1);
  EXPECT_EQ(ReadText(fixture.TargetFile("lib/x.dll")), "x");
  EXPECT_EQ(fixture.Archive().ProcessedCount(), 1);
}

TEST(ExtractTest, FailureWithoutHandlerShowsTheMessageBox) {
  ArchiveFixture fixture(ZipWriter().Add(Damaged("b.txt", "bbbb")));
  fixture.Archive().Name = "za";
  test::ScriptedPrompt prompt;
  prompt.answers = {TModalResult::Retry, TModalResult::Ignore};
  fixture.Archive().SetPrompt(&prompt);
  fixture.ExtractAll();
  ASSERT_EQ(prompt.questions.size(), 2u);
  EXPECT_EQ(prompt.questions[0].text,
            "za: Invalid size or check sum of file or unsupported compression format - Native "
            "error: 00008. File processing error, possibly disk is full");
  EXPECT_EQ(prompt.questions[0].buttons,
            (std::vector<TMsgButton>{TMsgButton::Abort, TMsgButton::Retry, TMsgButton::Ignore}));
}

TEST(ExtractTest, FailedItemLeavesTheExistingFileAndNoTraceBehind) {
  ArchiveFixture fixture(ZipWriter()
                             .Add(Damaged("app.dll", std::string(5000, 'n')))
                             .Add(test::StoredEntry("sub/new.txt", "new")));
  WriteText(fixture.TargetFile("app.dll"), "working file");
  fs::permissions(fixture.TargetFile("app.dll"), fs::perms::owner_read);
  FailureLog log;
  log.Install(fixture.Archive());
  fixture.ExtractAll();
  EXPECT_EQ(ReadText(fixture.TargetFile("app.dll")), "working file");
  EXPECT_EQ(PermissionsOf(fixture.TargetFile("app.dll")) & 0222, 0u);
#ifndef _WIN32  // Windows files have no Unix permission bits
  EXPECT_EQ(PermissionsOf(fixture.TargetFile("app.dll")), 0400u);
#endif
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"app.dll", "sub/", "sub/new.txt"}));
}

TEST(ExtractTest, CorruptedItemIsWrittenWhenAskedTo) {
  ArchiveFixture fixture(ZipWriter().Add(Damaged("app.dll", "content")));
  fixture.Archive().ExtractCorruptedFiles = true;
  FailureLog log;
  log.Install(fixture.Archive());
  fixture.ExtractAll();
  EXPECT_TRUE(log.failures.empty());
  EXPECT_EQ(ReadText(fixture.TargetFile("app.dll")), "content");
}

TEST(ExtractTest, CancelEndsTheOperationAndKeepsTheFileItWasWriting) {
  const std::string big(3 << 20, 'b');
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("a.txt", "a"))
                             .Add(test::StoredEntry("big.bin", big))
                             .Add(test::StoredEntry("c.txt", "c")));
  WriteText(fixture.TargetFile("big.bin"), "old");
  int overallEnds = 0;
  fixture.Archive().OnFileProgress = [](TComponent*, const std::u16string& name, double progress,
                                        TZAProcessOperation, TZAProgressPhase phase, bool& cancel) {
    cancel = name == u"big.bin" && phase == ppProcess && progress > 50;
  };
  fixture.Archive().OnOverallProgress = [&](TComponent*, double, TZAProcessOperation,
                                            TZAProgressPhase phase,
                                            bool&) { overallEnds += phase == ppEnd; };
  fixture.ExtractAll();
  EXPECT_TRUE(fixture.Archive().OperationCancelled());
  EXPECT_EQ(fixture.Archive().ProcessedCount(), 1);
  EXPECT_EQ(overallEnds, 1);
  EXPECT_EQ(ReadText(fixture.TargetFile("big.bin")), "old");
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"a.txt", "big.bin"}));
}

TEST(ExtractTest, CancelAtTheStartEndsWithoutTheEndEvent) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("a.txt", "a")));
  int overall = 0;
  fixture.Archive().OnOverallProgress = [&](TComponent*, double, TZAProcessOperation,
                                            TZAProgressPhase, bool& cancel) {
    ++overall;
    cancel = true;
  };
  fixture.ExtractAll();
  EXPECT_EQ(overall, 1);
  EXPECT_TRUE(fixture.TargetEntries().empty());
}

TEST(ExtractTest, NoItemReachesOutsideTheTargetFolder) {
  const char* hostileNames[] = {
      "../escape.txt",
      "sub/../../escape.txt",
      "..\\escape.txt",
      "/tmp/escape.txt",
      "C:\\escape.txt",
      "C:escape.txt",
      "\\\\srv\\share\\escape.txt",
      "sub//escape.txt",
      "sub\\..\\..\\escape.txt",
      "..",
  };
  for (const char* name : hostileNames) {
    ArchiveFixture fixture(ZipWriter()
                               .Add(test::StoredEntry(name, "evil"))
                               .Add(test::StoredEntry("fine.txt", "fine")));
    FailureLog log;
    log.Install(fixture.Archive());
    fixture.ExtractAll();
    ASSERT_EQ(log.failures.size(), 1u) << name;
    EXPECT_EQ(log.failures[0].second, neCreateOutputFile) << name;
    EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"fine.txt"})) << name;
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(fixture.Dir().Path()))
      beside.push_back(test::Utf8Path(e.path().filename()));
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"target", "test.zip"})) << name;
  }
}

TEST(ExtractTest, HandlersCannotLeadAnItemOutsideTheTargetFolder) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("a.txt", "evil")));
  FailureLog log;
  log.Install(fixture.Archive());
  fixture.Archive().OnExtractFile = [](TComponent*, std::u16string& name, uint32_t&,
                                       const std::string&) { name = u"..\\" + name; };
  fixture.ExtractAll();
  EXPECT_FALSE(fs::exists(fixture.Dir() / "a.txt"));
  ASSERT_EQ(log.failures.size(), 1u);
  EXPECT_EQ(log.failures[0].second, neCreateOutputFile);

  WriteText(fixture.TargetFile("a.txt"), "old");
  fixture.Archive().OnExtractFile = nullptr;
  fixture.Archive().Options.OverwriteMode = omPrompt;
  fixture.Archive().OnConfirmOverwrite = [](TComponent*, const std::u16string&,
                                            std::u16string& dest, bool& confirm) {
    dest += u"/../../a.txt";
    confirm = true;
  };
  fixture.ExtractAll();
  EXPECT_FALSE(fs::exists(fixture.Dir() / "a.txt"));
  EXPECT_EQ(log.failures.size(), 2u);
}

// The overwrite question may write the item under another name; when that
// name cannot be made, the item fails, and the existing file the user kept
// is never replaced instead.
TEST(ExtractTest, ARenamedTargetThatCannotBeMadeLeavesTheKeptFileAlone) {
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("sub/a.txt", "a"))
                             .Add(test::StoredEntry("sub/b.txt", "new")));
  fs::create_directories(fixture.TargetFile("sub"));
  WriteText(fixture.TargetFile("sub/b.txt"), "kept");
  FailureLog log;
  log.Install(fixture.Archive());
  fixture.Archive().Options.OverwriteMode = omPrompt;
  fixture.Archive().OnConfirmOverwrite = [](TComponent*, const std::u16string&,
                                            std::u16string& dest, bool& confirm) {
    dest = dest.substr(0, dest.find_last_of(u"/\\") + 1) + std::u16string(kLongestName + 1, u'n');
    confirm = true;
  };
  fixture.ExtractAll();
  EXPECT_EQ(ReadText(fixture.TargetFile("sub/b.txt")), "kept");
  EXPECT_EQ(ReadText(fixture.TargetFile("sub/a.txt")), "a");
  ASSERT_EQ(log.failures.size(), 1u);
  EXPECT_EQ(log.failures[0].second, neCreateOutputFile);
}

TEST(ExtractTest, EmptyBaseDirMeansTheFolderCurrentAtTheFirstItem) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("a.txt", "a")));
  const fs::path before = fs::current_path();
  fs::current_path(fixture.Target());
  fixture.Archive().BaseDir.clear();
  fixture.ExtractAll();
  fs::current_path(before);
  EXPECT_EQ(fixture.Archive().WorkingFolder(), Utf16FromUtf8(test::Utf8Path(fixture.Target())));
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"a.txt"}));
}

TEST(ExtractTest, HandlerMayRunAnotherExtractionUnderTheSameLock) {
  ArchiveFixture outer(ZipWriter().Add(test::StoredEntry("outer.txt", "o")));
  ArchiveFixture inner(ZipWriter().Add(test::StoredEntry("inner.txt", "i")));
  outer.Archive().OnExtractFile = [&](TComponent*, std::u16string&, uint32_t&, const std::string&) {
    inner.ExtractAll();
  };
  outer.ExtractAll();
  EXPECT_EQ(outer.TargetEntries(), (std::vector<std::string>{"outer.txt"}));
  EXPECT_EQ(inner.TargetEntries(), (std::vector<std::string>{"inner.txt"}));
}

TEST(ExtractTest, ComponentsOnOtherThreadsWaitForTheRunningExtraction) {
  ArchiveFixture first(ZipWriter().Add(test::StoredEntry("first.txt", "1")));
  ArchiveFixture second(ZipWriter().Add(test::StoredEntry("second.txt", "2")));
  std::atomic<bool> firstInside{false}, firstDone{false}, secondStartedEarly{false};
  first.Archive().OnExtractFile = [&](TComponent*, std::u16string&, uint32_t&, const std::string&) {
    firstInside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    firstDone = true;
  };
  second.Archive().OnOverallProgress = [&](TComponent*, double, TZAProcessOperation,
                                           TZAProgressPhase phase, bool&) {
    if (phase == ppStart && !firstDone) secondStartedEarly = true;
  };
  std::thread firstThread([&] { first.ExtractAll(); });
  while (!firstInside) std::this_thread::yield();
  second.ExtractAll();
  firstThread.join();
  EXPECT_FALSE(secondStartedEarly);
  EXPECT_EQ(second.TargetEntries(), (std::vector<std::string>{"second.txt"}));
}

TEST(ExtractTest, ExtractionNeedsAnOpenArchive) {
  TZipArchive archive;
  try {
    archive.ExtractByMask(u"*.*", kDefaultSearchAttr, u"");
    FAIL();
  } catch (const EZAException& e) {
    EXPECT_EQ(e.NativeError(), neNotOpen);
  }
}

// A folder or file that cannot be made fails its item with its path; the
// items after it are extracted. A name part longer than the system takes
// is such a name, however deep.
TEST(ExtractTest, FolderOrFileThatCannotBeMadeFailsItsItem) {
  const std::string tooLong(kLongestName + 1, 'n');
  const struct {
    ZipEntry item;
    std::string inTheWay;  // a file, or a folder when it ends with "/"
    int32_t nativeError;
  } cases[] = {
      {test::StoredEntry("blocked/x.txt", "x"), "blocked", neCreateOutputDirectory},
      {test::StoredEntry("folder", "x"), "folder/", neCreateOutputFile},
      {test::StoredEntry(tooLong + "/x.txt", "x"), "", neCreateOutputDirectory},
      {test::FolderEntry(tooLong + "/"), "", neCreateOutputDirectory},
      {test::StoredEntry("sub/" + tooLong, "x"), "", neCreateOutputFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.name.substr(0, 20));
    ArchiveFixture fixture(ZipWriter().Add(c.item).Add(test::StoredEntry("fine.txt", "fine")));
    if (!c.inTheWay.empty() && c.inTheWay.back() == '/')
      fs::create_directory(fixture.TargetFile(c.inTheWay));
    else if (!c.inTheWay.empty())
      WriteText(fixture.TargetFile(c.inTheWay), "in the way");
    FailureLog log;
    log.Install(fixture.Archive());
    fixture.ExtractAll();
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].second, c.nativeError);
    EXPECT_NE(log.messages[0].find("\"" + test::GenericUtf8Path(fixture.Target()) + "/"),
              std::string::npos)
        << log.messages[0];
    EXPECT_EQ(ReadText(fixture.TargetFile("fine.txt")), "fine");
  }
}

}  // namespace
}  // namespace za
