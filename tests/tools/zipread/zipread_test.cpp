// The zipread command: exit statuses, listing forms, and refusal of missing files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/open_archive.h"
#include "tests/support/shell.h"

namespace za::test {
namespace {

namespace fs = std::filesystem;

using Result = ShellRun;

// Runs zipread with arguments (already quoted); stderr goes to stdout when asked.
Result Zipread(const std::string& arguments, bool withErrors = false) {
  // Hands the line to CaptureShell with the program quoted first; with withErrors set, the
  // expected outputs below begin with the "zipread: ..." messages, so stderr is read together with
  // stdout.
  return CaptureShell(QuotedProgram(ZIPREAD_PATH) + " " + arguments, withErrors);
}

// Turns a path into its UTF-8 form and quotes that for the shell, so spaces and non-ASCII
// characters reach zipread as one argument.
std::string Quote(const fs::path& path) { return ShellQuote(Utf8Path(path)); }

TEST(ZipreadTest, ListsAnArchiveAsJson) {
  TempDir dir;
  // The name has a space and double quotes, which the JSON must escape as \" inside the string.
  ZipEntry stored = StoredEntry("dir/a \"quoted\".txt", "alpha");
  stored.comment = "note";
  // 0x5821 holds year 44 (bits 9 and up), month 1 and day 1, so 1980 + 44 gives 2024-01-01; 0x6000
  // holds hour 12 (bits 11 and up), minute 0 and seconds 0, which makes "2024-01-01T12:00:00"
  // below.
  stored.modDate = 0x5821;
  stored.modTime = 0x6000;
  ZipEntry aes = DeflatedEntry("secret.bin", "s");
  aes.flags = 1;
  // The listing is expected to report method 99 as stored, but actual_method 8 and encryption
  // "aes128", which come from the AES extra field in the central directory.
  aes.method = 99;
  aes.centralExtra = AesField(1, 8);
  ZipEntry big = StoredEntry("big", "b");
  // Sizes of 1 are still expected for this item, so the reader must take its sizes from the zip64
  // records.
  big.zip64 = true;
  // Ten bytes of 'x' come before the archive, so prefix_length is 10 and the first local header
  // starts at offset 10; the later offsets come from the layout the writer reports.
  const ZipLayout layout =
      ZipWriter().Add(stored).Add(aes).Add(big).Prefix(Bytes(10, 'x'), false).Comment("hi").Build();
  WriteFileBytes(dir / "a.zip", layout.bytes);
  const Result result = Zipread("list --json " + Quote(dir / "a.zip"));
  ASSERT_EQ(result.status, 0);
  const std::string expected =
      "{\"prefix_length\": 10, \"comment\": \"hi\", \"items\": [\n"
      "  {\"index\": 0, \"name\": \"dir/a \\\"quoted\\\".txt\", \"compressed_size\": 5, "
      "\"uncompressed_size\": 5, \"method\": 0, \"actual_method\": 0, \"crc32\": " +
      std::to_string(Crc32Of(BytesOf("alpha"))) +
      ", \"flags\": 0, \"version_needed\": 20, \"attributes\": 32, \"dos_date\": 22561, "
      "\"dos_time\": 24576, \"modified\": \"2024-01-01T12:00:00\", \"encryption\": \"none\", "
      "\"local_header_offset\": 10, "
      "\"comment\": \"note\"},\n"
      "  {\"index\": 1, \"name\": \"secret.bin\", \"compressed_size\": " +
      std::to_string(aes.data.size()) +
      ", \"uncompressed_size\": 1, \"method\": 99, \"actual_method\": 8, \"crc32\": " +
      std::to_string(Crc32Of(BytesOf("s"))) +
      ", \"flags\": 1, \"version_needed\": 20, \"attributes\": 32, \"dos_date\": 22561, "
      "\"dos_time\": 24576, \"modified\": \"2024-01-01T12:00:00\", \"encryption\": \"aes128\", "
      "\"local_header_offset\": " +
      std::to_string(layout.localHeaders[1]) +
      ", \"comment\": \"\"},\n"
      "  {\"index\": 2, \"name\": \"big\", \"compressed_size\": 1, \"uncompressed_size\": 1, "
      "\"method\": 0, \"actual_method\": 0, \"crc32\": " +
      std::to_string(Crc32Of(BytesOf("b"))) +
      ", \"flags\": 0, \"version_needed\": 20, \"attributes\": 32, \"dos_date\": 22561, "
      "\"dos_time\": 24576, \"modified\": \"2024-01-01T12:00:00\", \"encryption\": \"none\", "
      "\"local_header_offset\": " +
      std::to_string(layout.localHeaders[2]) + ", \"comment\": \"\"}\n]}\n";
  EXPECT_EQ(result.out, expected);
}

TEST(ZipreadTest, ListsAnArchiveLikeUnzip) {
  TempDir dir;
  // Flag 0x800 marks the name as UTF-8, and the listing shows "é" unchanged.
  ZipEntry utf8 = StoredEntry("d/é.txt", "12345");
  utf8.flags = 0x800;
  WriteFileBytes(dir / "a.zip", ZipWriter().Add(FolderEntry("d/")).Add(utf8).Build().bytes);
  const Result result = Zipread("list " + Quote(dir / "a.zip"));
  ASSERT_EQ(result.status, 0);
  // The folder entry counts among the "2 files", and its length of 0 adds nothing to the total of
  // 5.
  EXPECT_EQ(result.out,
            "  Length      Date    Time    Name\n"
            "---------  ---------- -----   ----\n"
            "        0  2024-01-01 12:00   d/\n"
            "        5  2024-01-01 12:00   d/é.txt\n"
            "---------                     -------\n"
            "        5                     2 files\n");
}

// The time is the local time the DOS fields hold, as stored; fields that
// are no time give null.
TEST(ZipreadTest, TheJsonGivesTheDosTimeInIsoForm) {
  TempDir dir;
  // Packs a date and time into DOS fields, for example dos(2024, 5, 1, 13, 45, 10) gives date
  // (44<<9)|(5<<5)|1 = 22689 and time (13<<11)|(45<<5)|5 = 28069; seconds are halved, so odd
  // seconds are lost.
  const auto dos = [](int year, int month, int day, int hour, int minute, int second) {
    return std::pair<uint16_t, uint16_t>(
        static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day),
        static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2)));
  };
  // Each bad value here still fits its bit field: month 13 fits in 4 bits, hour 24 in 5, minute 60
  // in 6, and second 60 is stored as 30, so the reader itself must reject them. 2100 is no leap
  // year but 2000 is, and 2107 is the last year the 7-bit field can hold.
  const struct {
    std::pair<uint16_t, uint16_t> stamp;
    const char* modified;
  } cases[] = {
      {dos(2024, 5, 1, 13, 45, 10), "\"2024-05-01T13:45:10\""},
      {dos(1980, 1, 1, 0, 0, 0), "\"1980-01-01T00:00:00\""},
      {dos(2107, 12, 31, 23, 59, 58), "\"2107-12-31T23:59:58\""},
      {dos(2024, 2, 29, 0, 0, 0), "\"2024-02-29T00:00:00\""},
      {dos(2023, 2, 29, 0, 0, 0), "null"},
      {dos(2000, 2, 29, 0, 0, 0), "\"2000-02-29T00:00:00\""},
      {dos(2100, 2, 29, 0, 0, 0), "null"},
      {dos(2024, 4, 31, 0, 0, 0), "null"},
      {dos(2024, 0, 1, 0, 0, 0), "null"},
      {dos(2024, 13, 1, 0, 0, 0), "null"},
      {dos(2024, 1, 0, 0, 0, 0), "null"},
      {dos(2024, 1, 1, 24, 0, 0), "null"},
      {dos(2024, 1, 1, 0, 60, 0), "null"},
      {dos(2024, 1, 1, 0, 0, 60), "null"},
      {{0, 0}, "null"},
  };
  // Every case rewrites t.zip with just the one item, so the whole listing belongs to that stamp.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stamp.first) + " " + std::to_string(c.stamp.second));
    ZipEntry entry = StoredEntry("a", "a");
    entry.modDate = c.stamp.first;
    entry.modTime = c.stamp.second;
    WriteFileBytes(dir / "t.zip", ZipWriter().Add(entry).Build().bytes);
    const std::string out = Zipread("list --json " + Quote(dir / "t.zip")).out;
    // The trailing ", " makes the modified value match exactly, so a longer string or an unquoted
    // null cannot match by prefix alone.
    EXPECT_NE(out.find("\"dos_date\": " + std::to_string(c.stamp.first) + ", \"dos_time\": " +
                       std::to_string(c.stamp.second) + ", \"modified\": " + c.modified + ", "),
              std::string::npos)
        << out;
  }
}

TEST(ZipreadTest, AnEmptyArchiveListsNoItems) {
  TempDir dir;
  // A writer given no items yields only an end record, so the listing has no prefix, an empty
  // comment and an empty item array.
  WriteFileBytes(dir / "e.zip", ZipWriter().Build().bytes);
  const Result result = Zipread("list --json " + Quote(dir / "e.zip"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "{\"prefix_length\": 0, \"comment\": \"\", \"items\": []}\n");
}

// Usage errors exit with 64, archives that cannot be read with 2, and a finished run with 0.
TEST(ZipreadTest, ExitStatuses) {
  TempDir dir;
  WriteFileBytes(dir / "text.txt", BytesOf("not an archive\n"));
  WriteFileBytes(dir / "ok.zip", ZipWriter().Add(StoredEntry("a", "a")).Build().bytes);
  const std::string ok = Quote(dir / "ok.zip");
  // A usage error says what was wrong, then the usage.
  const struct {
    std::string arguments;
    int status;
    // An empty start matches any output, because rfind with position 0 tests for a prefix.
    std::string messageStart;  // of the combined output; empty: not checked
  } cases[] = {
      {"", 64, "zipread: no command given\nusage: zipread list [--json] ARCHIVE"},
      {"list", 64, "zipread: no archive given\nusage: zipread list"},
      {"frobnicate " + ok, 64, "zipread: unknown command frobnicate\nusage:"},
      {"list --xml " + ok, 64, "zipread: unknown option --xml\nusage: zipread list"},
      {"list " + ok + " " + ok, 64, "zipread: list takes one archive and no item names: "},
      {"list " + ok + " a", 64, "zipread: list takes one archive and no item names: a\n"},
      {"-h", 64, "zipread: unknown option -h; for help: zipread --help\nusage:"},
      {"-l " + ok, 64,
       "zipread: unknown option -l; to list an archive: zipread list ARCHIVE\nusage:"},
      {"extract -o " + ok, 64,
       "zipread: unknown option -o; to replace existing files: --overwrite always\n"
       "usage: zipread extract"},
      {"test " + ok + " --mask", 64, "zipread: --mask needs a value\nusage: zipread test"},
      {"extract " + ok + " -d", 64, "zipread: -d needs a value\nusage: zipread extract"},
      {"extract " + ok + " -d \"\"", 64, "zipread: -d needs a folder, not an empty name\n"},
      {"test " + ok + " -d out", 64, "zipread: -d is not an option of test\nusage: zipread test"},
      {"extract " + ok + " -q", 64, "zipread: -q is not an option of extract\n"},
      {"test " + ok + " --attributes 12ab", 64,
       "zipread: --attributes takes a number, decimal or 0x hexadecimal: 12ab\n"},
      {"extract " + ok + " --overwrite sometimes", 64,
       "zipread: --overwrite takes always, never, prompt, if-newer or if-older: sometimes\n"},
      {"test --password-file p", 64, "zipread: no archive given\nusage: zipread test"},
      {"list " + ok, 0, ""},
      {"list " + Quote(dir / "text.txt"), 2, "zipread: " + Utf8Path(dir / "text.txt")},
      {"list " + Quote(dir.Path()), 2, ""},
      {"--help", 0, "usage: zipread list [--json] ARCHIVE"},
      {"--version", 0, "zipread (archive reader 5.01)\n"},
      {"list --help", 0, "usage: zipread list"},
      {"test --help", 0, "usage: zipread test"},
      {"extract " + ok + " --help", 0, "usage: zipread extract"},
      {"--verbose", 64, "zipread: unknown option --verbose\nusage:"},
  };
  for (const auto& c : cases) {
    const Result result = Zipread(c.arguments, true);
    EXPECT_EQ(result.status, c.status) << c.arguments;
    // Checks that the output starts with the message, not that it equals it, so the usage text
    // that follows may change freely.
    EXPECT_EQ(result.out.rfind(c.messageStart, 0), 0u) << c.arguments << ": " << result.out;
  }
}

// An archive that cannot be opened is named, with the cause in plain words
// before the reader's message.
TEST(ZipreadTest, OpenFailuresNameTheArchiveAndSayWhy) {
  TempDir dir;
  const struct {
    const char* name;
    Bytes bytes;
    std::string message;  // after "zipread: ARCHIVE: "
  } cases[] = {
      {"text.txt", BytesOf("not an archive\n"),
       "not a ZIP archive (Invalid archive file. - Native error: 00035)\n"},
      {"empty.zip", Bytes{}, "not a ZIP archive (Invalid archive file. - Native error: 00035)\n"},
  };
  // Each bad file goes through all three commands, and each must give status 2 and exactly one
  // line naming it.
  for (const auto& c : cases) {
    WriteFileBytes(dir / c.name, c.bytes);
    const std::string archive = Quote(dir / c.name);
    for (const std::string& command : {"list " + archive, "test " + archive,
                                       "extract " + archive + " -d " + Quote(dir / "out")}) {
      const Result result = Zipread(command, true);
      EXPECT_EQ(result.status, 2) << command;
      EXPECT_EQ(result.out, "zipread: " + Utf8Path(dir / c.name) + ": " + c.message) << command;
    }
  }
  // Extract fails before it writes anything, so not even the output folder appears.
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// An archive whose item list had to be rebuilt by scanning it is read, but
// never passed off as sound: a warning, and test and extract fail.
TEST(ZipreadTest, ARebuiltDirectoryIsReportedAsDamage) {
  TempDir dir;
  ZipLayout layout =
      ZipWriter().Add(StoredEntry("a.txt", "a")).Add(StoredEntry("b.txt", "b")).Build();
  // The end record now claims one item while two are present, so the reader has to scan the file
  // to find them both.
  PutLE16(layout.bytes, layout.endRecord + kEndTotalEntries, 1);  // the directory holds two
  WriteFileBytes(dir / "damaged.zip", layout.bytes);
  const std::string archive = Quote(dir / "damaged.zip");
  const std::string warning =
      "zipread: " + Utf8Path(dir / "damaged.zip") + ": the archive is damaged: ";
  const struct {
    std::string command;
    int status;
  } cases[] = {{"list " + archive, 0},
               {"test " + archive, 1},
               {"extract " + archive + " -d " + Quote(dir / "out"), 1}};
  // Listing still exits with 0 and only warns, while test and extract exit with 1, and every
  // command starts with the warning.
  for (const auto& c : cases) {
    const Result result = Zipread(c.command, true);
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_EQ(result.out.rfind(warning, 0), 0u) << result.out;
  }
  EXPECT_EQ(ReadFileText(dir / "out" / "b.txt"), "b");  // no item is dropped
}

// Numbers are decimal, or hexadecimal after 0x: a leading zero is no octal.
TEST(ZipreadTest, TheAttributeSetIsDecimalOrHexadecimal) {
  TempDir dir;
  ZipEntry hidden = StoredEntry("hidden.txt", "h");
  hidden.externalAttributes = 0x22;
  WriteFileBytes(dir / "a.zip",
                 ZipWriter().Add(StoredEntry("plain.txt", "p")).Add(hidden).Build().bytes);
  // Only items that pass the attribute filter are tested and counted, so the summary shows whether
  // hidden.txt was kept.
  const std::string both = "OK plain.txt\nOK hidden.txt\n2 items tested, 0 with errors\n";
  const std::string plain = "OK plain.txt\n1 item tested, 0 with errors\n";
  const struct {
    std::string attributes;
    int status;
    std::string out;
  } cases[] = {
      {"010431", 0, both},  // as octal it would leave hidden out
      {"0x28BF", 0, both},    {"0X28bf", 0, both},     {"32", 0, plain},
      {"0x20", 0, plain},     {"0xFFFFFFFF", 0, both}, {"0x100000000", 64, ""},
      {"2147483648", 64, ""}, {"0x-1", 64, ""},        {ShellQuote(" 32"), 64, ""},
      {"0x", 64, ""},         {"12ab", 64, ""},
  };
  for (const auto& c : cases) {
    const Result result = Zipread("test " + Quote(dir / "a.zip") + " --attributes " + c.attributes);
    EXPECT_EQ(result.status, c.status) << c.attributes;
    EXPECT_EQ(result.out, c.out) << c.attributes;
  }
}

// Paths are taken and shown as the UTF-8 given, also with characters the
// system's code page lacks.
TEST(ZipreadTest, ANonAsciiPathIsTakenAndShownAsGiven) {
  TempDir dir;
  // The folder name holds characters outside ASCII; the u8 literal keeps the path's UTF-8 encoding
  // independent of the system code page.
  const fs::path folder = dir.Path() / fs::path(u8"\u00fcn\u00ef\u03c8");
  fs::create_directory(folder);
  WriteFileBytes(folder / "a.zip", ZipWriter().Add(StoredEntry("x.txt", "x")).Build().bytes);
  EXPECT_EQ(Zipread("test " + Quote(folder / "a.zip")).out,
            "OK x.txt\n1 item tested, 0 with errors\n");
  const Result extracted =
      Zipread("extract " + Quote(folder / "a.zip") + " -d " + Quote(folder / "out"), true);
  EXPECT_EQ(extracted.status, 0) << extracted.out;
  EXPECT_EQ(ReadFileText(folder / "out" / "x.txt"), "x");
  // The missing archive inside that folder must be named in the same UTF-8 form as the path given.
  const Result missing = Zipread("list " + Quote(folder / "missing.zip"), true);
  EXPECT_EQ(missing.out,
            "zipread: " + Utf8Path(folder / "missing.zip") + ": no such archive file\n");
}

TEST(ZipreadTest, AMissingArchiveIsRefusedAndNotCreated) {
  TempDir dir;
  const fs::path missing = dir / "missing.zip";
  const Result result = Zipread("list " + Quote(missing), true);
  EXPECT_EQ(result.status, 2);
  // Only the file name is checked, so any prefix or wording around it may change.
  EXPECT_NE(result.out.find("missing.zip"), std::string::npos);
  // Opening for listing must not create the file it was asked to read.
  EXPECT_FALSE(fs::exists(missing));
}

TEST(ZipreadTest, ListingLeavesTheArchiveUntouched) {
  TempDir dir;
  Bytes damaged = ZipWriter().Add(StoredEntry("a", "a")).Build().bytes;
  // One stray byte after the end record damages the archive, yet listing must still exit with 0.
  damaged.push_back('!');
  WriteFileBytes(dir / "d.zip", damaged);
  EXPECT_EQ(Zipread("list " + Quote(dir / "d.zip")).status, 0);
  // Byte-for-byte equality shows that listing neither repairs nor rewrites the file.
  EXPECT_EQ(ReadFileBytes(dir / "d.zip"), damaged);
}

}  // namespace
}  // namespace za::test
