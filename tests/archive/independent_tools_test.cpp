// Archives made at run time by tools we did not write (Info-ZIP zip, 7-Zip,
// bsdtar, Python's zipfile), read by the component and compared with
// Python's zipfile reading of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/stream.h"
#include "tests/support/open_archive.h"
#include "tests/support/tool_archives.h"

namespace za::test {
namespace {

namespace fs = std::filesystem;

// What Python's zipfile reports for one item.
struct OracleItem {
  std::string name;  // UTF-8 as Python decodes it
  uint64_t compressedSize, uncompressedSize, offset;
  uint32_t crc, attributes, flags, method, dosDate, dosTime;
};

constexpr char kOracle[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        y, mo, d, h, mi, s = i.date_time
        print(i.filename.encode('utf-8').hex() or '-', i.compress_size, i.file_size,
              i.header_offset, i.CRC, i.external_attr, i.flag_bits, i.compress_type,
              ((y - 1980) << 9) | (mo << 5) | d, (h << 11) | (mi << 5) | (s // 2))
)";

#ifndef _WIN32
bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void RunShell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string Quote(const fs::path& path) { return "'" + Utf8Path(path) + "'"; }

// Python's reading of archive, written to dir/oracle.txt.
fs::path RunOracle(const TempDir& dir, const fs::path& archive) {
  std::ofstream(dir / "oracle.py") << kOracle;
  const fs::path out = dir / "oracle.txt";
  RunShell("python3 " + Quote(dir / "oracle.py") + " " + Quote(archive) + " > " + Quote(out));
  return out;
}
#endif

std::vector<OracleItem> ParseOracle(const fs::path& out) {
  std::vector<OracleItem> items;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hex;
    OracleItem item;
    fields >> hex >> item.compressedSize >> item.uncompressedSize >> item.offset >> item.crc >>
        item.attributes >> item.flags >> item.method >> item.dosDate >> item.dosTime;
    for (size_t k = 0; hex != "-" && k + 1 < hex.size(); k += 2)
      item.name += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    items.push_back(item);
  }
  return items;
}

#ifndef _WIN32
// The source tree every tool packs: plain, empty, nested, compressible and
// (for tools that flag UTF-8 names) non-ASCII names.
void MakeSourceTree(const fs::path& root, bool unicodeNames) {
  fs::create_directories(root / "dir" / "sub");
  std::ofstream(root / "plain.txt") << "plain text\n";
  std::ofstream(root / "empty.txt");
  std::ofstream(root / "dir" / "sub" / "deep.txt") << "deep\n";
  std::ofstream(root / "dir" / "big.txt") << std::string(100000, 'z') << "end";
  if (unicodeNames) {
    fs::create_directories(root / "città");
    std::ofstream(root / "città" / "perché €.txt") << "unicode\n";
  }
}
#endif

void ExpectSameAsOracle(const TZipArchive& archive, const std::vector<OracleItem>& oracle) {
  const TZADirArray& items = ItemsOf(archive);
  ASSERT_EQ(items.Count(), static_cast<int32_t>(oracle.size()));
  for (int32_t i = 0; i < items.Count(); ++i) {
    const TDirItem& item = items.ItemAt(i);
    const OracleItem& want = oracle[i];
    EXPECT_EQ(item.Name, U16(want.name)) << i;
    EXPECT_EQ(item.PackedSize(), want.compressedSize) << want.name;
    EXPECT_EQ(item.UnpackedSize(), want.uncompressedSize) << want.name;
    EXPECT_EQ(item.Crc32, want.crc) << want.name;
    EXPECT_EQ(item.ExternalAttributes, want.attributes) << want.name;
    EXPECT_EQ(item.Flags, want.flags) << want.name;
    EXPECT_EQ(item.Method, want.method) << want.name;
    EXPECT_EQ(item.ModDate, want.dosDate) << want.name;
    EXPECT_EQ(item.ModTime, want.dosTime) << want.name;
    // Folders' offsets too: a prefix moves every item.
    EXPECT_EQ(item.HeaderOffset(), want.offset) << want.name;
  }
}

std::unique_ptr<TZipArchive> Open(const fs::path& path) {
  auto archive = std::make_unique<TZipArchive>();
  archive->FileName = U16(Utf8Path(path));
  archive->OpenWithMode(fmOpenReadDenyNone);
  return archive;
}

struct ToolCase {
  const char* what;
  const char* tool;
  bool unicodeNames;
  // Packs the tree in the current folder into the archive "$OUT".
  const char* command;
};

class IndependentToolTest : public testing::TestWithParam<ToolCase> {};

TEST_P(IndependentToolTest, ListsWhatPythonsZipfileReads) {
  const ToolCase& c = GetParam();
  const std::string key = std::string("independent/") + c.what;
#ifdef _WIN32
  const fs::path archive = KeptToolArchive(key + ".zip");
  const fs::path oracle = KeptToolArchive(key + ".oracle");
  if (archive.empty() || oracle.empty()) GTEST_SKIP() << kNoKeptToolArchive;
#else
  if (!HaveTool(c.tool) || !HaveTool("python3")) GTEST_SKIP() << c.tool << " is not installed";
  TempDir dir;
  MakeSourceTree(dir / "src", c.unicodeNames);
  const fs::path archive = dir / "out.zip";
  RunShell("cd " + Quote(dir / "src") + " && export OUT=" + Quote(archive) + " LC_ALL=C.UTF-8 && " +
           c.command);
  const fs::path oracle = RunOracle(dir, archive);
  KeepToolArchive(key + ".zip", archive);
  KeepToolArchive(key + ".oracle", oracle);
#endif
  auto za = Open(archive);
  ExpectSameAsOracle(*za, ParseOracle(oracle));
  EXPECT_EQ(za->DirManager->PrefixLength, 0u);
}

const ToolCase kTools[] = {
    {"InfoZip", "zip", false, "echo 'archive comment' | zip -qr -z \"$OUT\" ."},
    {"InfoZipStored", "zip", false, "zip -qr0 \"$OUT\" ."},
    {"InfoZipStreamed", "zip", false, "find . -type f | sort | zip -q - -@ | cat > \"$OUT\""},
    {"SevenZip", "7zz", true, "7zz a -tzip -bd -bso0 \"$OUT\" ."},
    {"SevenZipDeflate64", "7zz", false, "7zz a -tzip -mm=Deflate64 -bd -bso0 \"$OUT\" ."},
    {"Bsdtar", "bsdtar", true, "bsdtar --format zip -cf \"$OUT\" ."},
    {"PythonDeflated", "python3", true,
     "python3 -c \"import os, sys, zipfile\n"
     "with zipfile.ZipFile(os.environ['OUT'], 'w', zipfile.ZIP_DEFLATED) as z:\n"
     "  z.comment = b'python comment'\n"
     "  for root, dirs, files in sorted(os.walk('.')):\n"
     "    for f in sorted(files): z.write(os.path.join(root, f))\""},
};

INSTANTIATE_TEST_SUITE_P(Tools, IndependentToolTest, testing::ValuesIn(kTools),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(IndependentToolsTest, AStubInFrontOfAnInfoZipArchiveIsFoundWithAndWithoutAdjustment) {
#ifndef _WIN32
  if (!HaveTool("zip") || !HaveTool("python3")) GTEST_SKIP() << "zip is not installed";
#endif
  for (const bool adjusted : {false, true}) {
    const std::string key = adjusted ? "independent/stub-adjusted" : "independent/stub-plain";
#ifdef _WIN32
    const fs::path sfx = KeptToolArchive(key + ".exe");
    const fs::path oracle = KeptToolArchive(key + ".oracle");
    if (sfx.empty() || oracle.empty()) GTEST_SKIP() << kNoKeptToolArchive;
#else
    TempDir dir;
    MakeSourceTree(dir / "src", false);
    const fs::path plain = dir / "plain.zip";
    const fs::path sfx = dir / "setup.exe";
    RunShell("cd " + Quote(dir / "src") + " && zip -qr " + Quote(plain) + " .");
    WriteFileBytes(dir / "stub", Bytes(5000, 0xE9));
    RunShell("cat " + Quote(dir / "stub") + " " + Quote(plain) + " > " + Quote(sfx));
    if (adjusted) RunShell("zip -qA " + Quote(sfx));
    const fs::path oracle = RunOracle(dir, sfx);
    KeepToolArchive(key + ".exe", sfx);
    KeepToolArchive(key + ".oracle", oracle);
#endif
    auto za = Open(sfx);
    EXPECT_EQ(za->DirManager->PrefixLength, 5000u) << adjusted;
    ExpectSameAsOracle(*za, ParseOracle(oracle));
  }
}

TEST(IndependentToolsTest, PythonZip64ArchiveWithMoreThan65535Items) {
#ifdef _WIN32
  const fs::path archive = KeptToolArchive("independent/many.zip");
  if (archive.empty()) GTEST_SKIP() << kNoKeptToolArchive;
#else
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  const fs::path archive = dir / "many.zip";
  RunShell(
      "python3 -c \"import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "  for i in range(65540): z.writestr('f%05d' % i, b'')\" " +
      Quote(archive));
  KeepToolArchive("independent/many.zip", archive);
#endif
  auto za = Open(archive);
  EXPECT_TRUE(za->DirManager->IsZip64());
  ASSERT_EQ(ItemsOf(*za).Count(), 65540);
  EXPECT_EQ(ItemsOf(*za).ItemAt(65539).Name, u"f65539");
  EXPECT_EQ(za->DirManager->Items().NameIndex.IndexOf(u"F12345"), 12345);
}

TEST(IndependentToolsTest, PythonForcedZip64EntryAndATruncatedCopy) {
  TempDir dir;
#ifdef _WIN32
  const fs::path archive = KeptToolArchive("independent/z64.zip");
  const fs::path oracle = KeptToolArchive("independent/z64.oracle");
  if (archive.empty() || oracle.empty()) GTEST_SKIP() << kNoKeptToolArchive;
#else
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const fs::path archive = dir / "z64.zip";
  RunShell(
      "python3 -c \"import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
      "  z.writestr('first.txt', b'1' * 3000)\n"
      "  with z.open('forced.bin', 'w', force_zip64=True) as f: f.write(b'2' * 3000)\n"
      "  z.writestr('last.txt', b'3' * 3000)\" " +
      Quote(archive));
  const fs::path oracle = RunOracle(dir, archive);
  KeepToolArchive("independent/z64.zip", archive);
  KeepToolArchive("independent/z64.oracle", oracle);
#endif
  auto za = Open(archive);
  ExpectSameAsOracle(*za, ParseOracle(oracle));

  // A download cut inside the last item: rebuilt from its local headers.
  // forced.bin's local sizes are saturated, its real ones in the local Zip64
  // field: it is listed and extracts whole; the cut item fails.
  Bytes bytes = ReadFileBytes(archive);
  bytes.resize(ItemsOf(*za).ItemAt(2).HeaderOffset() + 100);
  WriteFileBytes(dir / "cut.zip", bytes);
  auto cut = Open(dir / "cut.zip");
  EXPECT_EQ(NamesOf(*cut), (std::vector<std::u16string>{u"first.txt", u"forced.bin", u"last.txt"}));
  TMemoryStream forced;
  cut->ExtractItemToStream(1, forced);
  EXPECT_EQ(forced.Bytes(), Bytes(3000, '2'));
  TMemoryStream last;
  EXPECT_THROW(cut->ExtractItemToStream(2, last), EZAException);
}

}  // namespace
}  // namespace za::test
