// zipread at a terminal: a pseudo-terminal driven by Python's pty module.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/item_encryption.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

// Runs zipread on a new terminal with the arguments given, their count
// first, and types what each step says: "expect TEXT" waits for TEXT in the output (at most 60
// seconds, so a run that hangs fails instead), "type TEXT" types it,
// "echo" prints whether the terminal echoes now, "end" waits for the program
// and prints its exit status or signal and then whether the terminal echoes.
constexpr char kTerminalSession[] = R"(
import os, pty, select, sys, termios, time
zipread, count = sys.argv[1], int(sys.argv[2])
arguments, steps = sys.argv[3:3 + count], sys.argv[3 + count:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(zipread, [zipread] + arguments)
seen = b""
def echoes():
    return "echo on" if termios.tcgetattr(fd)[3] & termios.ECHO else "echo off"
for step in steps:
    verb, _, text = step.partition(" ")
    if verb == "expect":
        end = time.monotonic() + 60
        while text.encode() not in seen:
            ready, _, _ = select.select([fd], [], [], max(0, end - time.monotonic()))
            if not ready:
                sys.exit("no %r in %r" % (text, seen))
            seen += os.read(fd, 4096)
        seen = seen[seen.index(text.encode()) + len(text):]
    elif verb == "type":
        os.write(fd, text.encode().decode("unicode_escape").encode())
    elif verb == "echo":
        print(echoes())
    elif verb == "end":
        _, status = os.waitpid(pid, 0)
        if os.WIFSIGNALED(status):
            print("signal", os.WTERMSIG(status))
        else:
            print("status", os.WEXITSTATUS(status))
        print(echoes())
)";

class ZipreadTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "drives a POSIX pseudo-terminal";
#else
    test::WriteFileBytes(dir_ / "session.py", test::BytesOf(kTerminalSession));
    test::ZipEntry entry;
    const test::Bytes plain = test::BytesOf("secret");
    entry.name = "t.txt";
    entry.flags = 0x1;
    entry.crc32 = test::Crc32Of(plain);
    entry.uncompressedSize = static_cast<uint32_t>(plain.size());
    entry.data = test::EncryptTraditional("right", static_cast<uint8_t>(*entry.crc32 >> 24), plain);
    test::WriteFileBytes(dir_ / "enc.zip", test::ZipWriter().Add(entry).Build().bytes);
#endif
  }

  // The session's output, after zipread with arguments (already quoted, a
  // count of them) has run on the terminal through the steps.
  std::string Session(const std::string& steps, int count = 4,
                      const std::string& arguments = "extract enc.zip -d out") {
    const std::string dir = test::Utf8Path(dir_.Path());
    return test::CaptureShell("cd " + ShellQuote(dir) + " && python3 session.py " +
                                  test::QuotedProgram(ZIPREAD_PATH) + " " + std::to_string(count) +
                                  " " + arguments + " " + steps,
                              true)
        .out;
  }

  test::TempDir dir_;
};

// Echo is off while the password is typed, and back on however the program
// ends: with an answer, or by Ctrl-C or Ctrl-\ at the question.
TEST_F(ZipreadTerminalTest, EchoComesBackOnEveryWayOut) {
  EXPECT_EQ(Session("'expect Password for' echo 'type right\\n' end"),
            "echo off\nstatus 0\necho on\n");
  EXPECT_EQ(test::ReadFileBytes(dir_ / "out/t.txt"), test::BytesOf("secret"));
  fs::remove_all(dir_ / "out");  // else the next runs ask about it first
  EXPECT_EQ(Session("'expect Password for' echo 'type \\x03' end"),
            "echo off\nsignal 2\necho on\n");
  EXPECT_EQ(Session("'expect Password for' 'type \\x1c' end"), "signal 3\necho on\n");
}

// The same wrong password typed twice ends the request: the item fails as
// one with a wrong password and the program asks what to do with the
// failure, not for the password again.
TEST_F(ZipreadTerminalTest, TheSameWrongPasswordTwiceFailsTheItem) {
  EXPECT_EQ(Session("'expect Password for' 'type wrong\\n' 'expect Password for' "
                    "'type wrong\\n' 'expect wrong password or damaged archive' "
                    "'expect [abort, retry, ignore]? ' 'type i\\n' end"),
            "status 1\necho on\n");
  EXPECT_FALSE(fs::exists(dir_ / "out/t.txt"));
}

// An existing file is replaced only when the answer says so, with unzip's
// choices: one file, all or none of the rest, or another name below the
// output folder. Each row answers the questions about a.txt and b.txt, both
// there already.
TEST_F(ZipreadTerminalTest, AnExistingFileIsReplacedOnlyWhenAnswered) {
  test::WriteFileBytes(dir_ / "two.zip", test::ZipWriter()
                                             .Add(test::StoredEntry("a.txt", "new a"))
                                             .Add(test::StoredEntry("b.txt", "new b"))
                                             .Build()
                                             .bytes);
  const std::string askA = "'expect replace out/a.txt? [y]es, [n]o, [A]ll, [N]one, [r]ename: '";
  const std::string askB = "'expect replace out/b.txt? [y]es, [n]o, [A]ll, [N]one, [r]ename: '";
  const struct {
    const char* what;
    std::string steps;
    std::string status;   // the session's last lines
    const char* a;        // out/a.txt afterwards
    const char* b;        // out/b.txt afterwards
    const char* renamed;  // out/c.txt afterwards, or nullptr for none
  } cases[] = {
      {"yes, then no", askA + " 'type y\n' " + askB + " 'type n\n' 'expect as answered'",
       "status 1", "new a", "old", nullptr},
      {"All: no more questions", askA + " 'type A\n'", "status 0", "new a", "new b", nullptr},
      {"None: no more questions", askA + " 'type N\n' 'expect as answered'", "status 1", "old",
       "old", nullptr},
      {"words, and an answer that is none",
       askA + " 'type maybe\n' 'expect invalid answer [maybe]' " + askA + " 'type YES\n' " + askB +
           " 'type no\n'",
       "status 1", "new a", "old", nullptr},
      {"rename", askA + " 'type r\n' 'expect new name: ' 'type c.txt\n' " + askB + " 'type n\n'",
       "status 1", "old", "old", "new a"},
      {"a new name that is taken is asked about",
       askA + " 'type r\n' 'expect new name: ' 'type b.txt\n' " + askB + " 'type y\n' " + askB +
           " 'type n\n'",
       "status 1", "old", "new a", nullptr},
      {"a new name leading out is refused",
       askA + " 'type r\n' 'expect new name: ' 'type ../c.txt\n' 'expect leads out' " + askA +
           " 'type n\n' " + askB + " 'type n\n'",
       "status 1", "old", "old", nullptr},
      {"a new name that is a folder is asked for again",
       askA + " 'type r\n' 'expect new name: ' 'type sub/\n' 'expect not a file name' " + askA +
           " 'type r\n' 'expect new name: ' 'type .\n' 'expect not a file name' " + askA +
           " 'type n\n' " + askB + " 'type n\n'",
       "status 1", "old", "old", nullptr},
      {"the end of input keeps every file", askA + " 'type \x04' 'expect end of input'", "status 1",
       "old", "old", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    test::WriteFileBytes(dir_ / "out/a.txt", test::BytesOf("old"));
    test::WriteFileBytes(dir_ / "out/b.txt", test::BytesOf("old"));
    EXPECT_EQ(Session(c.steps + " end", 4, "extract two.zip -d out"), c.status + "\necho on\n");
    EXPECT_EQ(test::ReadFileBytes(dir_ / "out/a.txt"), test::BytesOf(c.a));
    EXPECT_EQ(test::ReadFileBytes(dir_ / "out/b.txt"), test::BytesOf(c.b));
    if (c.renamed)
      EXPECT_EQ(test::ReadFileBytes(dir_ / "out/c.txt"), test::BytesOf(c.renamed));
    else
      EXPECT_FALSE(fs::exists(dir_ / "out/c.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "c.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "out/sub"));
  }
}

}  // namespace
}  // namespace za
