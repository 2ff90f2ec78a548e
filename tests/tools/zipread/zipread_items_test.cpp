// zipread test and zipread extract, run as a program without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

#include "tests/support/external_archivers.h"
#include "tests/support/item_encryption.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

using ZipreadRun = test::ShellRun;

// Runs a shell command with stdin from the null device and stderr merged into the output.
ZipreadRun RunShell(const std::string& shellCommand) {
  return test::CaptureShell(shellCommand, true);
}

// Runs zipread with arguments (already quoted).
ZipreadRun Zipread(const std::string& arguments) {
  return RunShell(test::QuotedProgram(ZIPREAD_PATH) + " " + arguments);
}

// Replaces every "{out}" in text by out.
std::string WithOutputFolder(std::string text, const std::string& out) {
  for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out);
  return text;
}

// A stored item of content enciphered with the traditional cipher and
// password; when alsoPasses is given, that password passes its check too.
test::ZipEntry TraditionalEntry(const std::string& name, const std::string& content,
                                const std::string& password,
                                const std::optional<std::string>& alsoPasses = std::nullopt) {
  const test::Bytes plain = test::BytesOf(content);
  test::ZipEntry entry;
  entry.name = name;
  entry.flags = 0x1;
  entry.crc32 = test::Crc32Of(plain);
  entry.uncompressedSize = static_cast<uint32_t>(plain.size());
  const auto checkByte = static_cast<uint8_t>(*entry.crc32 >> 24);
  entry.data = alsoPasses ? test::EncryptTraditionalPassing(password, *alsoPasses, checkByte, plain)
                          : test::EncryptTraditional(password, checkByte, plain);
  return entry;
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
  std::string Path(const std::string& name) const {
    return ShellQuote(test::Utf8Path(dir_ / name));
  }
  std::string Read(const std::string& name) const {
    const auto bytes = test::ReadFileBytes(dir_ / name);
    return std::string(bytes.begin(), bytes.end());
  }

  test::TempDir dir_;
};

TEST_F(ZipreadItemsTest, TestReportsEveryItemAndFailsWhenOneFails) {
  const std::string failed =
      "FAILED sub/b.txt: its data fails its checks: the archive is damaged (Invalid size or check "
      "sum of file or unsupported compression format - Native error: 00008)\n";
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
      {"test " + Path("good.zip"), 0, "OK a.txt\nOK sub/b.txt\n2 items tested, 0 with errors\n"},
      {"test " + Path("good.zip") + " --mask " + ShellQuote("sub\\*"), 0,
       "OK sub/b.txt\n1 item tested, 0 with errors\n"},
      {"test " + Path("good.zip") + " --exclude " + ShellQuote("sub/*"), 0,
       "OK a.txt\n1 item tested, 0 with errors\n"},
      {"test " + Path("bad.zip"), 1, "OK a.txt\n" + failed + "2 items tested, 1 with errors\n"},
      {"test -q " + Path("good.zip"), 0, "2 items tested, 0 with errors\n"},
      {"test " + Path("bad.zip") + " --quiet", 1, failed + "2 items tested, 1 with errors\n"},
      // Names after the archive select as masks do; one that matches
      // nothing is named, and the run ends with 11 unless something failed.
      {"test " + Path("good.zip") + " a.txt " + ShellQuote("sub/*"), 0,
       "OK a.txt\nOK sub/b.txt\n2 items tested, 0 with errors\n"},
      {"test " + Path("good.zip") + " A.TXT none.txt", 11,
       "zipread: no item matches none.txt\nOK a.txt\n1 item tested, 0 with errors\n"},
      {"test " + Path("good.zip") + " --mask " + ShellQuote("z*") + " --mask " + ShellQuote("y*"),
       11,
       "zipread: no item matches z*\nzipread: no item matches y*\n0 items tested, 0 with errors\n"},
      {"test " + Path("good.zip") + " a.txt --exclude a.txt", 11,
       "zipread: no item matches a.txt\n0 items tested, 0 with errors\n"},
      // Every item left out, with no name given, is a selection of nothing too.
      {"test " + Path("good.zip") + " --exclude " + ShellQuote("*"), 11,
       "zipread: no item is left after --exclude *\n0 items tested, 0 with errors\n"},
      {"test " + Path("bad.zip") + " none.txt " + ShellQuote("*.txt"), 1,
       "zipread: no item matches none.txt\nOK a.txt\n" + failed +
           "2 items tested, 1 with errors\n"},
      {"test " + Path("missing.zip"), 2,
       "zipread: " + test::Utf8Path(dir_ / "missing.zip") + ": no such archive file\n"},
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
      "zipread: app.dll: its data fails its checks: the archive is damaged (Invalid size or check "
      "sum of file or unsupported compression format - Native error: 00008)\n";

  // By default, as with --overwrite prompt, nobody to ask keeps the file.
  for (const std::string overwrite : {"", " --overwrite prompt"}) {
    SCOPED_TRACE(overwrite);
    fs::remove_all(dir_ / "out/sub");
    const ZipreadRun run =
        Zipread("extract " + Path("update.zip") + " -d " + Path("out") + overwrite);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "zipread: keep.txt: kept the existing file: no terminal to ask (--overwrite always "
              "replaces it)\n" +
                  failure);
    EXPECT_EQ(Read("out/keep.txt"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "out/app.dll"));
    EXPECT_EQ(Read("out/sub/new.txt"), "new");
  }

  test::WriteFileBytes(dir_ / "out/app.dll", {'o', 'l', 'd'});
  const ZipreadRun run =
      Zipread("extract " + Path("update.zip") + " -d " + Path("out") + " --overwrite always");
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
  // Made on Unix, a regular-file mode beside the folder attribute: a file.
  test::ZipEntry unixFile = test::StoredEntry("tool", "#!/bin/sh\n");
  unixFile.versionMadeBy = test::kMadeOnUnix;
  unixFile.externalAttributes = test::UnixExternalAttributes(0100755, faDirectory);
  WriteArchive("unix.zip", test::ZipWriter().Add(unixFile));
  const struct {
    std::string arguments;
    int status;
    const char* written;  // a file the run must leave, or nullptr
  } cases[] = {
      {"extract " + Path("update.zip") + " -d " + Path("a"), 0, "a/sub/dir/x.dll"},
      {"extract " + Path("unix.zip") + " -d " + Path("u"), 0, "u/tool"},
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
      EXPECT_TRUE(fs::is_regular_file(dir_ / c.written)) << c.arguments;
    }
  }
}

// An output folder that is a file, or lies below one, is one error before
// any item, not one per item.
TEST_F(ZipreadItemsTest, AnOutputFolderThatIsAFileIsOneError) {
  WriteArchive("update.zip", test::ZipWriter()
                                 .Add(test::StoredEntry("a.txt", "a"))
                                 .Add(test::StoredEntry("sub/b.txt", "b")));
  test::WriteFileBytes(dir_ / "file", {'f'});
  const std::string file = test::Utf8Path(dir_ / "file");
  const struct {
    std::string folder;
    std::string out;
  } cases[] = {
      {file, "zipread: " + file + ": cannot extract into it: it is not a folder\n"},
      {file + "/",
       "zipread: " + file + "/: cannot extract into it: " + file + " is not a folder\n"},
      {file + "/sub/deeper",
       "zipread: " + file + "/sub/deeper: cannot extract into it: " + file + " is not a folder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const ZipreadRun run = Zipread("extract " + Path("update.zip") + " -d " + ShellQuote(c.folder));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Read("file"), "f");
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
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits and no umask";
#else
  test::ZipEntry open = test::StoredEntry("tutti.sh", "#!/bin/sh\n");
  open.versionMadeBy = test::kMadeOnUnix;
  open.externalAttributes = test::UnixExternalAttributes(S_IFREG | 0777, faArchive);
  WriteArchive("modes.zip", test::ZipWriter().Add(open));
  const std::string command = "umask 027 && " + test::QuotedProgram(ZIPREAD_PATH) + " extract " +
                              Path("modes.zip") + " -d " + Path("m") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "m" / "tutti.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
#endif
}

TEST_F(ZipreadItemsTest, PasswordFileGivesThePasswordOfEncryptedItems) {
  test::WriteFileBytes(dir_ / "secret.txt", {'s', 'e', 'c', 'r', 'e', 't'});
#ifdef _WIN32
  // No 7-Zip to run here: the same AES-256 item, laid out by the writer.
  test::ZipEntry aes;
  aes.name = "secret.txt";
  aes.data = test::EncryptAes(256, "Secret", test::BytesOf("secret"));
  aes.method = 99;
  aes.flags = 0x1;
  aes.versionNeeded = 51;
  aes.uncompressedSize = 6;
  aes.crc32 = 0;
  aes.localExtra = aes.centralExtra = test::AesField(3, 0);
  WriteArchive("enc.zip", test::ZipWriter().Add(aes));
#else
  test::RunCommand("cd " + ShellQuote(test::Utf8Path(dir_.Path())) +
                   " && 7zz a -tzip -bd -bso0 -bsp0 -pSecret -mem=AES256 enc.zip secret.txt");
#endif
  test::WriteFileBytes(dir_ / "password", {'S', 'e', 'c', 'r', 'e', 't', '\n'});
  const struct {
    std::string arguments;
    int status;
    std::string out;
  } cases[] = {
      {"test " + Path("enc.zip") + " --password-file " + Path("password"), 0,
       "OK secret.txt\n1 item tested, 0 with errors\n"},
      {"test " + Path("enc.zip"), 1,
       "FAILED secret.txt: it is encrypted: give its password with --password-file\n1 item "
       "tested, 1 with errors\n"},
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

  // Without a terminal and without a password the item is skipped and said so.
  const ZipreadRun skipped = Zipread("extract " + Path("enc.zip") + " -d " + Path("out2"));
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.out,
            "zipread: secret.txt: it is encrypted: give its password with --password-file\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out2/secret.txt"));
}

// The password is the password file's first line, without its line end, and
// nothing after it is read: a pipe whose writer stays open gives its line and
// no more, and a line longer than a password may be is refused, not read to
// its end (from /dev/zero, that would be without end).
TEST_F(ZipreadItemsTest, ThePasswordFileGivesItsFirstLineOfBoundedLength) {
  WriteArchive("enc.zip", test::ZipWriter().Add(TraditionalEntry("t.txt", "secret", "right")));
  const std::string longest(255, 'a');
  const std::string tooLong =
      "zipread: {file}: the password file's first line is longer than "
      "255 bytes\n";
  const std::string wrong = "FAILED t.txt: wrong password\n1 item tested, 1 with errors\n";
  const std::string right = "OK t.txt\n1 item tested, 0 with errors\n";
  const struct {
    const char* what;
    std::string contents;
    int status;
    std::string out;
  } cases[] = {
      {"a line", "right\n", 0, right},
      {"a CRLF line", "right\r\n", 0, right},
      {"no line end", "right", 0, right},
      {"more lines", "right\nwrong\n", 0, right},
      {"an empty file", "", 1, wrong},
      {"the longest line", longest + "\n", 1, wrong},
      {"the longest with CRLF", longest + "\r\n", 1, wrong},
      {"the longest without line end", longest, 1, wrong},
      {"one byte more", longest + "a\n", 2, tooLong},
      {"one byte more, no line end", longest + "a", 2, tooLong},
      {"a long line after the password's", "right\n" + std::string(100000, 'b'), 0, right},
      {"a long line", std::string(100000, 'b') + "\nright\n", 2, tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(dir_ / "password", test::BytesOf(c.contents));
    const ZipreadRun run =
        Zipread("test " + Path("enc.zip") + " --password-file " + Path("password"));
    EXPECT_EQ(run.status, c.status);
    std::string out = c.out;
    if (const size_t at = out.find("{file}"); at != std::string::npos)
      out.replace(at, 6, test::Utf8Path(dir_ / "password"));
    EXPECT_EQ(run.out, out);
  }
#ifndef _WIN32
  const ZipreadRun zero = Zipread("test " + Path("enc.zip") + " --password-file /dev/zero");
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.out,
            "zipread: /dev/zero: the password file's first line is longer than 255 "
            "bytes\n");
  // The writer keeps the pipe open until zipread has ended: reading past the
  // line would wait for it, and the bound of timeout ends that wait.
  const ZipreadRun piped =
      RunShell("cd " + ShellQuote(test::Utf8Path(dir_.Path())) + " && mkfifo pipe && (timeout 60 " +
               test::QuotedProgram(ZIPREAD_PATH) + " test enc.zip --password-file pipe & pid=$!; " +
               "exec 3>pipe; printf 'right\\n' >&3; wait $pid; echo status $?; exec 3>&-)");
  EXPECT_EQ(piped.out, right + "status 0\n");
#endif
}

// A local header that cannot be read whole stops the run: the message names
// the archive and the item.
TEST_F(ZipreadItemsTest, UnreadableLocalHeaderStopsTheRunAndSaysWhere) {
  // The item's local header offset points at the end record: fewer than 30
  // bytes remain there.
  test::ZipLayout layout = test::ZipWriter().Add(test::StoredEntry("a.txt", "a")).Build();
  test::PutLE32(layout.bytes, layout.centralHeaders[0] + test::kCentralLocalOffset,
                static_cast<uint32_t>(layout.bytes.size() - 10));
  test::WriteFileBytes(dir_ / "cut.zip", layout.bytes);
  const std::string where = "zipread: " + test::Utf8Path(dir_ / "cut.zip") +
                            ": a.txt: the archive is cut short: the item's headers cannot be read "
                            "whole (Stream read error); ";
  const struct {
    std::string command;
    std::string out;
  } cases[] = {
      {"test " + Path("cut.zip"), where + "testing stopped\n1 item tested, 1 with errors\n"},
      {"extract " + Path("cut.zip") + " -d " + Path("out"), where + "extraction stopped\n"},
  };
  for (const auto& c : cases) {
    const ZipreadRun run = Zipread(c.command);
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_EQ(run.out, c.out);
  }
}

// Each item that is not written says why, in plain words before the reader's
// own message: one archive of one item per case, extracted without a terminal.
TEST_F(ZipreadItemsTest, EachItemNotWrittenSaysWhy) {
  const std::string damaged =
      "Invalid size or check sum of file or unsupported compression "
      "format - Native error: 00008)\n";
  const auto withMethod = [](const std::string& name, uint16_t method) {
    test::ZipEntry entry = test::StoredEntry(name, "packed by a method the reader lacks");
    entry.method = method;
    return entry;
  };
  test::ZipEntry strong = TraditionalEntry("strong.bin", "strong", "pw");
  strong.flags |= 0x40;
  test::ZipEntry folderWithData = test::StoredEntry("app/new.bin", "data of a file");
  folderWithData.externalAttributes = faDirectory;
  test::ZipEntry oddVersionNeeded = Damaged("odd.dll");
  oddVersionNeeded.versionNeeded = 0x4114;  // once a reason to skip the checks
  const auto writeOld = [](const fs::path& out, const std::string& name, std::time_t when) {
    test::WriteFileBytes(out / name, {'o', 'l', 'd'});
    // The file clock's epoch differs between platforms; the system clock's does not.
    const auto age =
        std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(when);
    fs::last_write_time(out / name, fs::file_time_type::clock::now() - age);
  };
  const std::time_t y2000 = 946684800, now = std::time(nullptr);
  const std::string passwordFile = "--password-file " + Path("password");
#ifdef NAME_MAX
  const std::string tooLong(NAME_MAX + 1, 'n');
#else
  const std::string tooLong(256, 'n');  // one past Windows' longest name
#endif
  const struct {
    const char* what;
    test::ZipEntry item;
    std::string arguments;                        // after "extract ARCHIVE -d OUT"
    std::function<void(const fs::path&)> before;  // prepares the output folder
    std::string out;                              // "{out}": the output folder
  } cases[] = {
      {"damaged data", Damaged("app.dll"), "", nullptr,
       "zipread: app.dll: its data fails its checks: the archive is damaged (" + damaged},
      {"damaged data, whatever the version needed", oddVersionNeeded, "", nullptr,
       "zipread: odd.dll: its data fails its checks: the archive is damaged (" + damaged},
      {"a folder with data", folderWithData, "", nullptr,
       "zipread: app/new.bin: it is a folder, yet its sizes say it holds data (" + damaged},
      {"shrink", withMethod("s.bin", 1), "", nullptr,
       "zipread: s.bin: shrink compression (method 1) is not supported (" + damaged},
      {"implode", withMethod("i.bin", 6), "", nullptr,
       "zipread: i.bin: implode compression (method 6) is not supported (" + damaged},
      {"bzip2", withMethod("b.bin", 12), "", nullptr,
       "zipread: b.bin: bzip2 compression (method 12) is not supported (" + damaged},
      {"LZMA", withMethod("l.bin", 14), "", nullptr,
       "zipread: l.bin: LZMA compression (method 14) is not supported (" + damaged},
      {"Zstandard", withMethod("z.bin", 93), "", nullptr,
       "zipread: z.bin: Zstandard compression (method 93) is not supported (" + damaged},
      {"XZ", withMethod("x.bin", 95), "", nullptr,
       "zipread: x.bin: XZ compression (method 95) is not supported (" + damaged},
      {"PPMd", withMethod("p.bin", 98), "", nullptr,
       "zipread: p.bin: PPMd compression (method 98) is not supported (" + damaged},
      {"an unknown method", withMethod("u.bin", 77), "", nullptr,
       "zipread: u.bin: compression method 77 is not supported (" + damaged},
      {"Deflate64", withMethod("d.bin", 9), "", nullptr,
       "zipread: d.bin: Deflate64 compression (method 9) is not supported (Deflate64 "
       "compression method is not supported - Native error: 00055)\n"},
      {"strong encryption", strong, passwordFile, nullptr,
       "zipread: strong.bin: its strong encryption is not supported\n"},
      {"no password", TraditionalEntry("t.txt", "secret", "right"), "", nullptr,
       "zipread: t.txt: it is encrypted: give its password with --password-file\n"},
      {"a wrong password", TraditionalEntry("t.txt", "secret", "right"), passwordFile, nullptr,
       "zipread: t.txt: wrong password\n"},
      {"a wrong password that passes the check byte",
       TraditionalEntry("t.txt", "secret", "right", "wrong"), passwordFile, nullptr,
       "zipread: t.txt: its data fails its checks: wrong password or damaged archive (" + damaged},
      {"a name leading out", test::StoredEntry("../evil.txt", "x"), "", nullptr,
       "zipread: ../evil.txt: refused: its name leads out of the output folder (Cannot create "
       "file \"{out}/../evil.txt\" - Native error: 00019)\n"},
      {"an absolute name", test::StoredEntry("/etc/evil", "x"), "", nullptr,
       "zipread: /etc/evil: refused: its name is an absolute path (Cannot create file "
       "\"{out}//etc/evil\" - Native error: 00019)\n"},
      {"a drive letter", test::StoredEntry("C:/evil.txt", "x"), "", nullptr,
       "zipread: C:/evil.txt: refused: its name starts with a drive letter (Cannot create file "
       "\"{out}/C:/evil.txt\" - Native error: 00019)\n"},
      {"an empty folder name", test::StoredEntry("a//b", "x"), "", nullptr,
       "zipread: a//b: refused: its name holds an empty folder name (Cannot create file "
       "\"{out}/a//b\" - Native error: 00019)\n"},
      {"a link in the way", test::StoredEntry("lnk/x.txt", "x"), "",
       [](const fs::path& out) { fs::create_directory_symlink(out.parent_path(), out / "lnk"); },
       "zipread: lnk/x.txt: a symbolic link is in the way: lnk (Cannot create directory "
       "\"{out}/lnk/ (lnk: symbolic link in the way)\" - Native error: 00020)\n"},
      {"a file in the way", test::StoredEntry("sub/x.txt", "x"), "",
       [](const fs::path& out) { test::WriteFileBytes(out / "sub", {'f'}); },
       "zipread: sub/x.txt: a file is in the way: sub (Cannot create directory \"{out}/sub/ "
       "(sub: Not a directory)\" - Native error: 00020)\n"},
      {"a folder in the way", test::StoredEntry("x.txt", "x"), "",
       [](const fs::path& out) { fs::create_directory(out / "x.txt"); },
       "zipread: x.txt: a folder is in the way: x.txt (Cannot create file \"{out}/x.txt\" - "
       "Native error: 00019)\n"},
      {"a name too long", test::StoredEntry(tooLong, "x"), "", nullptr,
       "zipread: " + tooLong + ": the file cannot be created: " + std::strerror(ENAMETOOLONG) +
           " (Cannot create file \"{out}/" + tooLong + "\" - Native error: 00019)\n"},
      {"kept, never", test::StoredEntry("k.txt", "new"), "--overwrite never",
       [&](const fs::path& out) { writeOld(out, "k.txt", now); },
       "zipread: k.txt: kept the existing file (--overwrite never)\n"},
      {"kept, if newer", test::StoredEntry("k.txt", "new"), "--overwrite if-newer",
       [&](const fs::path& out) { writeOld(out, "k.txt", now); },
       "zipread: k.txt: kept the existing file, which is not older than the item (--overwrite "
       "if-newer)\n"},
      {"kept, if older", test::StoredEntry("k.txt", "new"), "--overwrite if-older",
       [&](const fs::path& out) { writeOld(out, "k.txt", y2000); },
       "zipread: k.txt: kept the existing file, which is not newer than the item (--overwrite "
       "if-older)\n"},
  };
  test::WriteFileBytes(dir_ / "password", {'w', 'r', 'o', 'n', 'g', '\n'});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // Making links needs a privilege, and the longest name is the system's own.
    if (std::string(c.what) == "a link in the way" || std::string(c.what) == "a name too long")
      continue;
#endif
    const std::string archive = "a" + std::to_string(n) + ".zip";
    const fs::path out = dir_ / ("out" + std::to_string(n++));
    fs::create_directory(out);
    if (c.before) c.before(out);
    WriteArchive(archive, test::ZipWriter().Add(c.item));
    const ZipreadRun run =
        Zipread("extract " + Path(archive) + " -d " + ShellQuote(test::Utf8Path(out)) + " " +
                WithOutputFolder(c.arguments, test::Utf8Path(out)));
    EXPECT_EQ(run.status, 1);
    // The reader names paths "/" separated, also on Windows.
    EXPECT_EQ(run.out, WithOutputFolder(c.out, test::GenericUtf8Path(out)));
  }
}

// A full disk stops the extraction with a message that says so, and leaves
// no part of the item behind. A small file system of a fixed size, mounted
// in a namespace of our own, is the real thing; the file size limit stands
// in where such namespaces are not allowed.
TEST_F(ZipreadItemsTest, AFullDiskStopsTheExtractionAndSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a namespace of its own or a file size limit (POSIX only)";
#endif
  std::string big(256 * 1024, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 5);
  WriteArchive("big.zip", test::ZipWriter()
                              .Add(test::StoredEntry("big.bin", big))
                              .Add(test::StoredEntry("after.txt", "never reached")));
  const std::string extract =
      test::QuotedProgram(ZIPREAD_PATH) + " extract " + Path("big.zip") + " -d " + Path("out");
  fs::create_directory(dir_ / "out");
  const bool ownNamespace = std::system("unshare -rm true >/dev/null 2>&1") == 0;
  const struct {
    const char* what;
    std::string command;
    std::string out;
  } cases[] = {
      {"a full file system",
       "unshare -rm sh -c " +
           ShellQuote("mount -t tmpfs -o size=64k tmpfs " + Path("out") + " && " + extract +
                      "; status=$?; ls -A " + Path("out") + "; exit $status"),
       "zipread: big.bin: the disk is full; extraction stopped\n"},
      {"the file size limit", "ulimit -f 64 && " + extract,
       "zipread: big.bin: the file is larger than the file system or the file size limit "
       "allows; extraction stopped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.command.rfind("unshare", 0) == 0 && !ownNamespace) {
      std::fprintf(stderr, "no user namespaces here: the full file system is not shown\n");
      continue;
    }
    const ZipreadRun run = RunShell(c.command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);  // for the file system, its listing: empty
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
}

// On a terminal the failure question names the item and starts on a line of
// its own, not after the progress bar.
TEST_F(ZipreadItemsTest, TheTerminalQuestionNamesTheItemOnALineOfItsOwn) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a pseudo-terminal, run by script(1)";
#endif
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  WriteArchive("update.zip",
               test::ZipWriter().Add(test::StoredEntry("ok.txt", "ok")).Add(Damaged("app.dll")));
  // script runs zipread on a pseudo-terminal and types the answer.
  const ZipreadRun run = RunShell("printf 'ignore\\n' | script -qec " +
                                  ShellQuote(test::QuotedProgram(ZIPREAD_PATH) + " extract " +
                                             Path("update.zip") + " -d " + Path("out")) +
                                  " /dev/null");
  const std::string question = "\napp.dll: its data fails its checks: the archive is damaged (";
  const size_t asked = run.out.find(question);
  ASSERT_NE(asked, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[abort, retry, ignore]? ", asked), std::string::npos) << run.out;
  EXPECT_NE(run.out.rfind("%\r", asked), std::string::npos) << "the bar came first: " << run.out;
  EXPECT_EQ(run.status, 1);  // the failed item, ignored
  EXPECT_EQ(Read("out/ok.txt"), "ok");
}

}  // namespace
}  // namespace za
