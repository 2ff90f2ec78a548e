// The archive component: opening, closing and its published settings.
#include "archive/archiver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "tests/support/open_archive.h"

namespace za::test {
namespace {

namespace fs = std::filesystem;

int32_t NativeErrorOf(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const EZAException& e) {
    if (message) *message = e.what();
    return e.NativeError();
  }
  return -1;
}

Bytes SmallArchive() {
  return ZipWriter().Add(StoredEntry("a.txt", "a")).Add(StoredEntry("b.txt", "b")).Build().bytes;
}

TEST(TZipArchiveTest, SettingsAtCreation) {
  TZipArchive za;
  EXPECT_FALSE(za.Active());
  EXPECT_FALSE(za.ExtractCorruptedFiles);
  EXPECT_EQ(za.CompressionLevel(), clFastest);
  EXPECT_EQ(za.CompressionMode(), 1);
  EXPECT_EQ(za.CurrentVersion(), u"5.01 ");
  EXPECT_TRUE(za.Password().empty());
  EXPECT_EQ(za.SpanningMode(), smNone);
  EXPECT_EQ(za.SpanningOptions.CustomVolumeSize(), 0);
  EXPECT_EQ(za.Zip64Mode(), zmDisabled);
  EXPECT_TRUE(za.UnicodeFilenames);
  EXPECT_EQ(za.EncryptionMethod, caPkzipClassic);
  EXPECT_TRUE(za.Options.Recurse);
  EXPECT_EQ(za.Options.StorePath, spRelativePath);
  EXPECT_EQ(za.Options.ShareMode, smShareDenyNone);
  EXPECT_EQ(za.Options.OverwriteMode, omAlways);
  EXPECT_TRUE(za.Options.CreateDirs && za.Options.ReplaceReadOnly && za.Options.SetAttributes);
  EXPECT_EQ(za.Options.SearchAttr, 10431);  // the documented default, in decimal
  EXPECT_TRUE(za.Options.FlushBuffers && za.Options.OEMFileNames);
  EXPECT_TRUE(za.RecoverDamagedArchives);
  EXPECT_TRUE(za.StandardSignatures);
  EXPECT_EQ(za.NewEntryMethod, 8);
  EXPECT_FALSE(za.ArchiveStream || za.DirManager);
}

TEST(TZipArchiveTest, CompressionLevelAndModeFollowEachOther) {
  TZipArchive za;
  const struct {
    uint8_t mode;
    TZACompressionLevel level;
    uint16_t method;
  } modes[] = {{0, clNone, 0},   {1, clFastest, 8}, {3, clFastest, 8}, {4, clNormal, 8},
               {6, clNormal, 8}, {7, clMax, 8},     {9, clMax, 8}};
  for (const auto& m : modes) {
    za.SetCompressionMode(m.mode);
    EXPECT_EQ(za.CompressionLevel(), m.level) << int(m.mode);
    EXPECT_EQ(za.NewEntryMethod, m.method);
  }
  const struct {
    TZACompressionLevel level;
    uint8_t mode;
  } levels[] = {{clNone, 0}, {clFastest, 1}, {clNormal, 6}, {clMax, 9}};
  for (const auto& l : levels) {
    za.SetCompressionLevel(l.level);
    EXPECT_EQ(za.CompressionMode(), l.mode);
  }
  za.Name = "za";
  std::string message;
  EXPECT_EQ(NativeErrorOf([&] { za.SetCompressionMode(10); }, &message), neInvalidCompressionMode);
  EXPECT_EQ(message,
            "za: Invalid compression mode. Mode must be in [0-9] range - Native error: 00005");
  EXPECT_EQ(za.CompressionMode(), 9);
}

TEST(TZipArchiveTest, BaseComponentLeavesTheMethodForNewEntriesUndecided) {
  TZABaseArchiver base;
  EXPECT_EQ(base.NewEntryMethod, 0xFFFF);
  EXPECT_FALSE(base.StandardSignatures);
}

TEST(TZipArchiveTest, PasswordResetsTheEncryptionMethodOnlyWhenNoneWasSet) {
  TZipArchive za;
  za.EncryptionMethod = caAES_256;
  za.SetPassword("first");
  EXPECT_EQ(za.EncryptionMethod, caPkzipClassic);
  za.EncryptionMethod = caAES_128;
  za.SetPassword("second");
  EXPECT_EQ(za.EncryptionMethod, caAES_128);
  EXPECT_EQ(za.Password(), "second");
}

TEST(TZipArchiveTest, WritingCurrentVersionHasNoEffect) {
  TZipArchive za;
  za.SetCurrentVersion(u"9.99");
  EXPECT_EQ(za.CurrentVersion(), u"5.01 ");
}

TEST(TZipArchiveTest, CustomVolumeSizeIsRaisedToItsMinimum) {
  TZipArchive za;
  za.SpanningOptions.SetCustomVolumeSize(100);
  EXPECT_EQ(za.SpanningOptions.CustomVolumeSize(), 65536);
  za.SpanningOptions.SetCustomVolumeSize(1 << 20);
  EXPECT_EQ(za.SpanningOptions.CustomVolumeSize(), 1 << 20);
}

TEST(TZipArchiveTest, MaskListsAreCopies) {
  TZipArchive za;
  std::vector<std::u16string> masks{u"*.txt"};
  za.SetFileMasks(masks);
  masks.push_back(u"*.exe");
  EXPECT_EQ(za.FileMasks().size(), 1u);
}

TEST(TZipArchiveTest, OpeningAMissingFileCreatesAnArchiveThatCloseCompletes) {
  TempDir dir;
  TZipArchive za;
  int opened = 0;
  za.AfterOpen = [&](TComponent* sender) {
    EXPECT_EQ(sender, &za);
    ++opened;
  };
  za.FileName = U16(Utf8Path(dir / "new.zip"));
  za.Open();
  EXPECT_TRUE(za.Active());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(za.FileMode, fmCreate);
  EXPECT_EQ(fs::file_size(dir / "new.zip"), 0u);
  EXPECT_EQ(za.DirManager->Items().Count(), 0);
  za.Close();
  Bytes expected(22, 0);
  expected[0] = 0x50, expected[1] = 0x4B, expected[2] = 0x05, expected[3] = 0x06;
  EXPECT_EQ(ReadFileBytes(dir / "new.zip"), expected);
  za.Close();  // a second Close does nothing
  EXPECT_FALSE(za.Active());
  EXPECT_EQ(ReadFileBytes(dir / "new.zip"), expected);
}

TEST(TZipArchiveTest, AnArchiveThatCannotBeWrittenOpensForReadingOnly) {
#ifndef _WIN32
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
#endif
  TempDir dir;
  WriteFileBytes(dir / "ro.zip", SmallArchive());
  fs::permissions(dir / "ro.zip", fs::perms::owner_read);
#ifdef _WIN32
  // Wine run by root opens read-only files for writing all the same.
  if (std::FILE* probe = _wfopen((dir / "ro.zip").c_str(), L"r+b")) {
    std::fclose(probe);
    GTEST_SKIP() << "this user may write read-only files";
  }
#endif
  TZipArchive za;
  za.FileName = U16(Utf8Path(dir / "ro.zip"));
  za.Open();
  EXPECT_EQ(za.FileMode, fmOpenReadDenyNone);
  EXPECT_EQ(NamesOf(za).size(), 2u);
}

// A running program cannot be opened for writing, not even by root: an
// archive appended to one opens for reading only.
TEST(TZipArchiveTest, AnArchiveInUseAsARunningProgramOpensForReadingOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "runs /bin/sleep, with the archive appended, by posix_spawn";
#else
  TempDir dir;
  const fs::path program = dir / "setup.exe";
  const ZipLayout layout =
      ZipWriter().Add(StoredEntry("a.txt", "a")).Prefix(ReadFileBytes("/bin/sleep"), true).Build();
  WriteFileBytes(program, layout.bytes);
  fs::permissions(program, fs::perms::owner_all);
  char arg0[] = "setup.exe";
  char arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  TZipArchive za;
  za.FileName = U16(Utf8Path(program));
  try {
    za.Open();
  } catch (...) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    throw;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(za.FileMode, fmOpenReadDenyNone);
  EXPECT_EQ(NamesOf(za), std::vector<std::u16string>{u"a.txt"});
#endif
}

TEST(TZipArchiveTest, AWritableArchiveOpensForReadingAndWriting) {
  TempDir dir;
  auto za = OpenBytes(dir, SmallArchive());
  EXPECT_EQ(za->FileMode, fmOpenReadWriteDenyWrite);
  EXPECT_EQ(za->CurrentVolumeFileName, za->FileName);
}

TEST(TZipArchiveTest, AnEmptyFileIsNoArchiveAndLeavesTheComponentClosed) {
  TempDir dir;
  WriteFileBytes(dir / "empty.zip", {});
  TZipArchive za;
  bool opened = false;
  za.AfterOpen = [&](TComponent*) { opened = true; };
  za.FileName = U16(Utf8Path(dir / "empty.zip"));
  EXPECT_EQ(NativeErrorOf([&] { za.Open(); }), neScanInvalidArchive);
  EXPECT_FALSE(za.Active());
  EXPECT_FALSE(opened);
  za.Close();
  EXPECT_FALSE(za.ArchiveStream || za.DirManager);
  EXPECT_EQ(fs::file_size(dir / "empty.zip"), 0u);  // nothing written by Close
}

TEST(TZipArchiveTest, ArgumentChecksOfOpen) {
  TempDir dir;
  TZipArchive za;
  za.Name = "za";
  std::string message;
  const struct {
    std::u16string fileName;
    std::function<void()> open;
    int32_t expected;
  } cases[] = {
      {u"", [&] { za.Open(); }, neOpenBlankName},
      {U16(Utf8Path(dir.Path())) + u"\\", [&] { za.Open(); }, neOpenBlankName},
      {u"C:", [&] { za.Open(); }, neOpenBlankName},
      {U16(Utf8Path(dir / "sub")) + u"/", [&] { za.OpenWithMode(fmOpenReadDenyNone); },
       neOpenModeBlankName},
  };
  for (const auto& c : cases) {
    za.FileName = c.fileName;
    EXPECT_EQ(NativeErrorOf(c.open), c.expected);
  }
  const std::string missing = Utf8Path(dir / "missing.zip");
  za.FileName = U16(missing);
  EXPECT_EQ(NativeErrorOf([&] { za.OpenWithMode(fmOpenReadWriteDenyWrite); }, &message),
            neArchiveNotFound);
  EXPECT_EQ(message, "za: File \"" + missing + "\" not found - Native error: 00012");
  EXPECT_FALSE(fs::exists(missing));
}

TEST(TZipArchiveTest, AFailedArgumentCheckLeavesAnOpenArchiveOpen) {
  TempDir dir;
  auto za = OpenBytes(dir, SmallArchive());
  za->FileName = U16(Utf8Path(dir / "missing.zip"));
  EXPECT_EQ(NativeErrorOf([&] { za->OpenWithMode(fmOpenReadDenyNone); }), neArchiveNotFound);
  EXPECT_TRUE(za->Active());
  za->InMemory = true;
  za->FileName = U16(Utf8Path(dir / "test.zip"));
  EXPECT_EQ(NativeErrorOf([&] { za->OpenWithMode(fmOpenReadDenyNone); }), neInMemoryOpen);
  EXPECT_TRUE(za->Active());
}

TEST(TZipArchiveTest, OpeningAgainClosesTheOpenArchiveFirst) {
  TempDir dir;
  WriteFileBytes(dir / "other.zip", ZipWriter().Add(StoredEntry("other.txt", "o")).Build().bytes);
  auto za = OpenBytes(dir, SmallArchive());
  za->FileName = U16(Utf8Path(dir / "other.zip"));
  za->Open();
  EXPECT_EQ(NamesOf(*za), std::vector<std::u16string>{u"other.txt"});
}

TEST(TZipArchiveTest, SpanningModeCannotChangeWhileOpen) {
  TempDir dir;
  auto za = OpenBytes(dir, SmallArchive());
  try {
    za->SetSpanningMode(smSplitting);
    FAIL();
  } catch (const EZAException&) {
    FAIL() << "not an archive error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot set spanning mode on open archive");
  }
  EXPECT_EQ(za->SpanningMode(), smNone);
  za->Close();
  za->SetSpanningMode(smSplitting);
  EXPECT_EQ(za->SpanningMode(), smSplitting);
}

TEST(TZipArchiveTest, OpeningAnExistingArchiveResetsTheSpanningMode) {
  TempDir dir;
  WriteFileBytes(dir / "a.zip", SmallArchive());
  TZipArchive za;
  za.SetSpanningMode(smSplitting);
  za.FileName = U16(Utf8Path(dir / "a.zip"));
  za.Open();
  EXPECT_EQ(za.SpanningMode(), smNone);
}

TEST(TZipArchiveTest, WithoutRecoveryAMissingEndRecordFailsTheOpen) {
  TempDir dir;
  Bytes bytes = SmallArchive();
  bytes.push_back('!');
  WriteFileBytes(dir / "d.zip", bytes);
  TZipArchive za;
  za.Name = "za";
  za.RecoverDamagedArchives = false;
  za.FileName = U16(Utf8Path(dir / "d.zip"));
  std::string message;
  EXPECT_EQ(NativeErrorOf([&] { za.Open(); }, &message), neDirEndMissing);
  EXPECT_EQ(message, "za: Archive is damaged. Open failed - Native error: 00048");
  EXPECT_FALSE(za.Active());
}

TEST(TZipArchiveTest, WithoutRecoverySizesBeyondTheArchiveFailTheOpen) {
  TempDir dir;
  ZipLayout layout = ZipWriter().Add(StoredEntry("a", "a")).Build();
  PutLE32(layout.bytes, layout.centralHeaders[0] + kCentralCompressedSize, 1000000);
  WriteFileBytes(dir / "s.zip", layout.bytes);
  TZipArchive za;
  za.RecoverDamagedArchives = false;
  za.FileName = U16(Utf8Path(dir / "s.zip"));
  EXPECT_EQ(NativeErrorOf([&] { za.Open(); }), neSizesExceedArchive);
}

}  // namespace
}  // namespace za::test
