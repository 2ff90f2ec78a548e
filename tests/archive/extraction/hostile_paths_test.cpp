// Item names that try to leave the target folder, in every spelling: each
// is extracted from an archive of its own, and nothing outside the target
// folder may change.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/errors.h"
#include "archive/os/unicode.h"
#include "tests/support/open_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/support/zip_writer.h"

namespace za::test {
namespace {

const std::string kContent = "payload";
// Stands for the absolute path of the test's own folder in a name.
const std::string kSandbox = "{sandbox}";

struct PathCase {
  std::string label;
  std::string storedName;                  // raw name bytes; may hold a zero byte
  std::optional<std::string> unicodeName;  // Info-ZIP Unicode path field
  std::optional<std::string> writtenAs;    // relative to the target; none: refused
};

std::string Substituted(std::string name, const std::string& sandbox) {
  const size_t at = name.find(kSandbox);
  if (at != std::string::npos) name.replace(at, kSandbox.size(), sandbox);
  return name;
}

std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Where a name with a colon inside is written: as it is, except on Windows,
// where the colon would name a stream of another file and the name is refused.
std::optional<std::string> WithColon(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return std::nullopt;
#else
  return name;
#endif
}

std::vector<PathCase> Cases(const std::string& sandbox) {
  using std::nullopt;
  const std::string n("\0", 1);
  return {
      {"parent", "../escaped.txt", nullopt, nullopt},
      {"parent, backslash", "..\\escaped.txt", nullopt, nullopt},
      {"parent deeper in", "sub/../../escaped.txt", nullopt, nullopt},
      {"parent deeper in, backslashes", "sub\\..\\..\\escaped.txt", nullopt, nullopt},
      {"mixed separators", "sub/..\\../escaped.txt", nullopt, nullopt},
      {"parent as last part", "sub/../..", nullopt, nullopt},
      {"absolute", sandbox + "/escaped.txt", nullopt, nullopt},
      {"absolute, backslashes", Backslashed(sandbox) + "\\escaped.txt", nullopt, nullopt},
      {"drive root", "C:\\escaped.txt", nullopt, nullopt},
      {"drive root, slash", "C:/escaped.txt", nullopt, nullopt},
      {"drive relative", "C:escaped.txt", nullopt, nullopt},
      {"drive then parent", "C:..\\escaped.txt", nullopt, nullopt},
      {"UNC", "\\\\server\\share\\escaped.txt", nullopt, nullopt},
      {"UNC, slashes", "//server/share/escaped.txt", nullopt, nullopt},
      {"device namespace", "\\\\?\\C:\\escaped.txt", nullopt, nullopt},
      {"empty part", "sub//escaped.txt", nullopt, nullopt},
      {"zero byte hides a parent", "ok.txt" + n + "/../../escaped.txt", nullopt, "ok.txt"},
      {"zero byte first", n + "../escaped.txt", nullopt, nullopt},
      {"Unicode field with a parent", "harmless.txt", "../escaped.txt", nullopt},
      {"Unicode field absolute", "harmless.txt", sandbox + "/escaped.txt", nullopt},
      {"Unicode field with a zero byte", "harmless.txt", "ok.txt" + n + "/../escaped.txt", nullopt},
      {"dots that are no parent", "sub/...txt", nullopt, "sub/...txt"},
      {"current folder part", "sub/./inside.txt", nullopt, "sub/inside.txt"},
      {"colon inside a name", "backup 10:30.log", nullopt, WithColon("backup 10:30.log")},
      {"colon in a folder's name", "logs 10:30/a.txt", nullopt, WithColon("logs 10:30/a.txt")},
      {"letter and colon after a folder", "sub/C:x.txt", nullopt, WithColon("sub/C:x.txt")},
      {"colon first", ":x.txt", nullopt, WithColon(":x.txt")},
  };
}

TEST(HostilePathsTest, NothingIsWrittenOutsideTheTargetFolder) {
  for (const PathCase& row : Cases(kSandbox)) {
    SCOPED_TRACE(row.label);
    TempDir sandbox;
    const std::string sandboxPath = Utf8Path(sandbox.Path());
    const std::filesystem::path target = sandbox / "target";
    std::filesystem::create_directories(target);
    WriteFileBytes(sandbox / "escaped.txt", BytesOf("old"));
    const TreeSnapshot before = SnapshotOf(sandbox.Path());

    ZipEntry entry = StoredEntry(Substituted(row.storedName, sandboxPath), kContent);
    if (row.unicodeName) {
      const std::string unicodeName = Substituted(*row.unicodeName, sandboxPath);
      entry.centralExtra = InfoZipUnicodePathField(Crc32Of(BytesOf(entry.name)), unicodeName);
    }
    const ZipLayout layout = ZipWriter().Add(entry).Build();
    TempDir archiveDir;
    auto archive = OpenBytes(archiveDir, layout.bytes);
    archive->BaseDir = U16(Utf8Path(target));
    std::vector<int32_t> failures;
    std::string message;
    archive->OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                        int32_t nativeError, int32_t, const std::u16string& text,
                                        TZAAction& action) {
      failures.push_back(nativeError);
      message = Utf8FromUtf16(text);
      action = fxaIgnore;
    };
    archive->ExtractByMask(u"*.*", kDefaultSearchAttr, u"");

    const TreeSnapshot after = SnapshotOf(sandbox.Path());
    EXPECT_EQ(Without(after, "target"), Without(before, "target"));
    EXPECT_FALSE(std::filesystem::exists("/server/share/escaped.txt"));
    if (row.writtenAs) {
      EXPECT_TRUE(failures.empty());
      EXPECT_EQ(ReadFileBytes(target / *row.writtenAs), BytesOf(kContent));
      EXPECT_EQ(archive->WrittenCount(), 1);
    } else {
      EXPECT_EQ(failures, std::vector<int32_t>{neCreateOutputFile});
      EXPECT_EQ(Without(after, "target"), Without(before, "target"));
      EXPECT_EQ(std::filesystem::is_empty(target), true);
      EXPECT_EQ(archive->WrittenCount(), 0);
    }
  }
}

// A handler of the extraction event may rename the target; a name it makes
// that points outside is refused like a stored one.
TEST(HostilePathsTest, RenamingHandlerCannotLeaveTheTargetFolder) {
  TempDir sandbox;
  const std::filesystem::path target = sandbox / "target";
  std::filesystem::create_directories(target);
  const TreeSnapshot before = SnapshotOf(sandbox.Path());
  TempDir archiveDir;
  auto archive =
      OpenBytes(archiveDir, ZipWriter().Add(StoredEntry("a.txt", kContent)).Build().bytes);
  archive->BaseDir = U16(Utf8Path(target));
  archive->OnExtractFile = [](TComponent*, std::u16string& fileName, uint32_t&,
                              const std::string&) { fileName = u"..\\escaped.txt"; };
  int failures = 0;
  archive->OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                      int32_t, int32_t, const std::u16string&,
                                      TZAAction&) { ++failures; };
  archive->ExtractByMask(u"*.*", kDefaultSearchAttr, u"");
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Without(SnapshotOf(sandbox.Path()), "target"), Without(before, "target"));
}

}  // namespace
}  // namespace za::test
