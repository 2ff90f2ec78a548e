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

// Runs `zipread extract ARCHIVE -d OUT` on a new terminal and types what
// each step says: "expect TEXT" waits for TEXT in the output (at most 60
// seconds, so a run that hangs fails instead), "type TEXT" types it,
// "echo" prints whether the terminal echoes now, "end" waits for the program
// and prints its exit status or signal and then whether the terminal echoes.
constexpr char kTerminalSession[] = R"(
import os, pty, select, sys, termios, time
zipread, archive, out, steps = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(zipread, [zipread, "extract", archive, "-d", out])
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

  std::string Session(const std::string& steps) {
    const std::string dir = test::Utf8Path(dir_.Path());
    return test::CaptureShell("cd " + ShellQuote(dir) + " && python3 session.py " +
                                  test::QuotedProgram(ZIPREAD_PATH) + " enc.zip out " + steps,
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

}  // namespace
}  // namespace za
