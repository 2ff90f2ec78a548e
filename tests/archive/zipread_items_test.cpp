// zipread test and zipread extract, run as a program without a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/external_archivers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

struct ZipreadRun {
  int status;
  std::string out;
};

// Runs zipread with stdin from /dev/null and stderr merged into the output.
ZipreadRun Zipread(const std::string& arguments) {
  const std::string command = ShellQuote(ZIPREAD_PATH) + " " + arguments + " 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ZipreadRun run{-1, ""};
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

test::ZipEntry Damaged(const std::string& name) {
  test::ZipEntry entry = test::DeflatedEntry(name, "damaged content");
  entry.crc32 = *entry.crc32 ^ 1;
  return entry;
}

class ZipreadItemsTest : public ::testing::Test {
 protected:
  void WriteArchive(const std::string& name, const test::ZipWriter& writer) {
    test::WriteFileBytes(dir_ / name, writer.Build().bytes);
  }
  std::string Path(const std::string& name) const { return ShellQuote((dir_ / name).string()); }
  std::string Read(const std::string& name) const {
    const auto bytes = test::ReadFileBytes(dir_ / name);
    return std::string(bytes.begin(), bytes.end());
  }

  test::TempDir dir_;
};

TEST_F(ZipreadItemsTest, TestReportsEveryItemAndFailsWhenOneFails) {
  WriteArchive("good.zip", test::ZipWriter()
                               .Add(test::StoredEntry("a.txt", "a"))
                               .Add(test::DeflatedEntry("sub/b.txt", "bbb")));
  WriteArchive("bad.zip",
               test::ZipWriter().Add(test::StoredEntry("a.txt", "a")).Add(Damaged("sub/b.txt")));
  const struct {
    std::string arguments;
    int status;
    std::string out;
  } cases[] = {
      {"test " + Path("good.zip"), 0, "OK a.txt\nOK sub/b.txt\n"},
      {"test " + Path("good.zip") + " --mask 'sub\\*'", 0, "OK sub/b.txt\n"},
      {"test " + Path("good.zip") + " --exclude 'sub/*'", 0, "OK a.txt\n"},
      {"test " + Path("bad.zip"), 1,
       "OK a.txt\nFAILED sub/b.txt: Invalid size or check sum of file or unsupported "
       "compression format - Native error: 00008\n"},
      {"test " + Path("missing.zip"), 2,
       "zipread: " + (dir_ / "missing.zip").string() + ": no such archive file\n"},
      {"test", 64, ""},
      {"test " + Path("good.zip") + " --attributes x", 64, ""},
  };
  for (const auto& c : cases) {
    const ZipreadRun run = Zipread(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
    if (c.status != 64) {
      EXPECT_EQ(run.out, c.out) << c.arguments;
    }
  }
}

TEST_F(ZipreadItemsTest, ExtractWithoutATerminalNeverBlocks) {
  WriteArchive("update.zip", test::ZipWriter()
                                 .Add(test::StoredEntry("keep.txt", "new"))
                                 .Add(Damaged("app.dll"))
                                 .Add(test::StoredEntry("sub/new.txt", "new")));
  fs::create_directories(dir_ / "out");
  test::WriteFileBytes(dir_ / "out/keep.txt", {'o', 'l', 'd'});
  const std::string failure =
      "zipread: app.dll: Invalid size or check sum of file or unsupported compression format "
      "- Native error: 00008\n";

  ZipreadRun run =
      Zipread("extract " + Path("update.zip") + " -d " + Path("out") + " --overwrite prompt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, failure);
  EXPECT_EQ(Read("out/keep.txt"), "old");  // prompt acts as never
  EXPECT_FALSE(fs::exists(dir_ / "out/app.dll"));
  EXPECT_EQ(Read("out/sub/new.txt"), "new");

  test::WriteFileBytes(dir_ / "out/app.dll", {'o', 'l', 'd'});
  run = Zipread("extract " + Path("update.zip") + " -d " + Path("out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, failure);
  EXPECT_EQ(Read("out/keep.txt"), "new");
  EXPECT_EQ(Read("out/app.dll"), "old");  // the failed item left it alone
}

TEST_F(ZipreadItemsTest, ExtractExitStatusSaysWhetherEveryItemWasWritten) {
  WriteArchive("update.zip", test::ZipWriter()
                                 .Add(test::FolderEntry("sub/"))
                                 .Add(test::StoredEntry("sub/dir/x.dll", "x")));
  WriteArchive("bad.zip", test::ZipWriter().Add(Damaged("app.dll")));
  const struct {
    std::string arguments;
    int status;
    const char* written;  // a file the run must leave, or nullptr
  } cases[] = {
      {"extract " + Path("update.zip") + " -d " + Path("a"), 0, "a/sub/dir/x.dll"},
      {"extract " + Path("update.zip") + " -d " + Path("a") + " --overwrite never", 1, nullptr},
      {"extract " + Path("update.zip") + " -d " + Path("a") + " --no-create-dirs", 0, "a/x.dll"},
      {"extract " + Path("bad.zip") + " -d " + Path("c") + " --keep-corrupted", 0, "c/app.dll"},
      {"extract " + Path("missing.zip"), 2, nullptr},
      {"extract " + Path("update.zip") + " --overwrite sometimes", 64, nullptr},
      {"extract " + Path("update.zip") + " -d", 64, nullptr},
  };
  for (const auto& c : cases) {
    const ZipreadRun run = Zipread(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
    if (c.written) {
      EXPECT_TRUE(fs::exists(dir_ / c.written)) << c.arguments;
    }
  }
}

// An archive whose items share bytes is listed, but neither tested nor
// extracted: the message names both items.
TEST_F(ZipreadItemsTest, ItemsSharingBytesAreRefused) {
  test::ZipLayout layout = test::ZipWriter()
                               .Add(test::StoredEntry("primo.txt", "uno"))
                               .Add(test::StoredEntry("secondo.txt", "due"))
                               .Build();
  test::PutLE32(layout.bytes, layout.centralHeaders[1] + test::kCentralLocalOffset, 0);
  test::WriteFileBytes(dir_ / "shared.zip", layout.bytes);
  EXPECT_EQ(Zipread("list " + Path("shared.zip")).status, 0);
  for (const std::string& command :
       {"test " + Path("shared.zip"), "extract " + Path("shared.zip") + " -d " + Path("out")}) {
    const ZipreadRun run = Zipread(command);
    EXPECT_EQ(run.status, 2) << command << "\n" << run.out;
    EXPECT_NE(run.out.find("the items primo.txt and secondo.txt share bytes"), std::string::npos)
        << run.out;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// Permission bits from Unix pass through the umask, as unzip and bsdtar do:
// a world-writable item is not installed world-writable.
TEST_F(ZipreadItemsTest, PermissionBitsPassThroughTheUmask) {
  test::ZipEntry open = test::StoredEntry("tutti.sh", "#!/bin/sh\n");
  open.versionMadeBy = (3 << 8) | 20;
  open.externalAttributes = (0100777u << 16) | 0x20;
  WriteArchive("modes.zip", test::ZipWriter().Add(open));
  const std::string command = "umask 027 && " + ShellQuote(ZIPREAD_PATH) + " extract " +
                              Path("modes.zip") + " -d " + Path("m") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "m" / "tutti.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(ZipreadItemsTest, PasswordFileGivesThePasswordOfEncryptedItems) {
  test::WriteFileBytes(dir_ / "secret.txt", {'s', 'e', 'c', 'r', 'e', 't'});
  test::RunCommand("cd " + ShellQuote(dir_.Path().string()) +
                   " && 7zz a -tzip -bd -bso0 -bsp0 -pSecret -mem=AES256 enc.zip secret.txt");
  test::WriteFileBytes(dir_ / "password", {'S', 'e', 'c', 'r', 'e', 't', '\n'});
  const struct {
    std::string arguments;
    int status;
    std::string out;
  } cases[] = {
      {"test " + Path("enc.zip") + " --password-file " + Path("password"), 0, "OK secret.txt\n"},
      {"test " + Path("enc.zip"), 1, "FAILED secret.txt: skipped at the password request\n"},
  };
  for (const auto& c : cases) {
    const ZipreadRun run = Zipread(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
  const ZipreadRun run = Zipread("extract " + Path("enc.zip") + " -d " + Path("out") +
                                 " --password-file " + Path("password"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Read("out/secret.txt"), "secret");

  // Without a terminal and without a fitting password the item is skipped and said so.
  const ZipreadRun skipped = Zipread("extract " + Path("enc.zip") + " -d " + Path("out2"));
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.out, "zipread: secret.txt: skipped at the password request\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out2/secret.txt"));
}

TEST_F(ZipreadItemsTest, UnreadableLocalHeaderFailsTheItemInsteadOfTheProgram) {
  // The item's local header offset points at the end record: fewer than 30
  // bytes remain there.
  test::ZipLayout layout = test::ZipWriter().Add(test::StoredEntry("a.txt", "a")).Build();
  test::PutLE32(layout.bytes, layout.centralHeaders[0] + test::kCentralLocalOffset,
                static_cast<uint32_t>(layout.bytes.size() - 10));
  test::WriteFileBytes(dir_ / "cut.zip", layout.bytes);
  for (const std::string& command :
       {"test " + Path("cut.zip"), "extract " + Path("cut.zip") + " -d " + Path("out")}) {
    const ZipreadRun run = Zipread(command);
    EXPECT_EQ(run.status, 1) << command << ": " << run.out;
    EXPECT_NE(run.out.find("Stream read error"), std::string::npos) << command << ": " << run.out;
  }
}

}  // namespace
}  // namespace za
