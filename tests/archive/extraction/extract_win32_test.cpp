// Extraction where Windows differs: file attributes, files held open by
// another handle, device and stream names, and paths past the old limit.
// Built only for Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/os/unicode.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/zip_writer.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::ArchiveFixture;
using test::ZipEntry;
using test::ZipWriter;

// A path as the Win32 calls take it, with the prefix that lifts the length
// limit (such paths must be absolute, "\\" separated).
std::wstring LongWidePath(const fs::path& path) {
  std::wstring text = fs::absolute(path).wstring();
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  return L"\\\\?\\" + text;
}

DWORD AttributesOf(const fs::path& path) { return GetFileAttributesW(LongWidePath(path).c_str()); }

std::string ReadWhole(const fs::path& path) {
  const HANDLE file = CreateFileW(LongWidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    text.append(buffer, read);
  CloseHandle(file);
  return text;
}

// The names of the items that failed, in order; every failure is ignored.
std::vector<std::string> ExtractIgnoringFailures(ArchiveFixture& fixture) {
  std::vector<std::string> failed;
  fixture.Archive().OnProcessFileFailure = [&](TComponent*, const std::u16string& name,
                                               TZAProcessOperation, int32_t, int32_t,
                                               const std::u16string&, TZAAction& action) {
    failed.push_back(Utf8FromUtf16(name));
    action = fxaIgnore;
  };
  fixture.ExtractAll();
  return failed;
}

TEST(ExtractWin32Test, TheReadOnlyAttributeGoesOnTheExtractedFile) {
  ZipEntry readOnly = test::StoredEntry("ro.txt", "read only");
  readOnly.externalAttributes = faReadOnly | faArchive;
  ZipEntry plain = test::StoredEntry("rw.txt", "writable");
  plain.externalAttributes = faArchive;
  ArchiveFixture fixture(ZipWriter().Add(readOnly).Add(plain));
  fixture.ExtractAll();
  const DWORD ro = AttributesOf(fixture.TargetFile("ro.txt"));
  const DWORD rw = AttributesOf(fixture.TargetFile("rw.txt"));
  ASSERT_NE(ro, INVALID_FILE_ATTRIBUTES);
  ASSERT_NE(rw, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(ro & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(rw & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadWhole(fixture.TargetFile("ro.txt")), "read only");
}

// A file another program holds open without sharing cannot be replaced: the
// item fails, the file keeps its bytes, and the items after it are written.
// Once the handle is closed, the same extraction replaces it.
TEST(ExtractWin32Test, AFileHeldOpenWithoutSharingFailsItsItemAndKeepsItsBytes) {
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("app.dll", "new"))
                             .Add(test::StoredEntry("after.txt", "after")));
  test::WriteFileBytes(fixture.TargetFile("app.dll"), test::BytesOf("in use"));
  const HANDLE held = CreateFileW(LongWidePath(fixture.TargetFile("app.dll")).c_str(), GENERIC_READ,
                                  0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::vector<std::string> failed = ExtractIgnoringFailures(fixture);
  CloseHandle(held);
  EXPECT_EQ(failed, std::vector<std::string>{"app.dll"});
  EXPECT_EQ(ReadWhole(fixture.TargetFile("app.dll")), "in use");
  EXPECT_EQ(ReadWhole(fixture.TargetFile("after.txt")), "after");
  // No temporary file is left beside it.
  EXPECT_EQ(fixture.TargetEntries(), (std::vector<std::string>{"after.txt", "app.dll"}));

  EXPECT_TRUE(ExtractIgnoringFailures(fixture).empty());
  EXPECT_EQ(ReadWhole(fixture.TargetFile("app.dll")), "new");
}

// Names that Windows reads as devices, that it would silently shorten, or
// that name a stream of another file are refused; nothing of them appears,
// and the items after them are written.
TEST(ExtractWin32Test, DeviceStreamAndTrailingDotNamesAreRefused) {
  const char* const names[] = {"NUL",      "a/con.txt",  "CON",         "aux.txt",
                               "sub/COM1", "lpt9.log",   "prn",         "dot.",
                               "space ",   "sub./x.txt", "file.txt:ads"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ArchiveFixture fixture(ZipWriter()
                               .Add(test::StoredEntry(name, "device"))
                               .Add(test::StoredEntry("fine.txt", "fine")));
    const std::vector<std::string> failed = ExtractIgnoringFailures(fixture);
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(fixture.TargetEntries(), std::vector<std::string>{"fine.txt"});
    EXPECT_EQ(ReadWhole(fixture.TargetFile("fine.txt")), "fine");
  }
}

// Names a device name only starts, or holds in the middle, are ordinary.
TEST(ExtractWin32Test, NamesThatOnlyResembleDevicesAreWritten) {
  for (const char* name : {"console.txt", "nul2", "com10", "a.con", "auxiliary/x.txt"}) {
    SCOPED_TRACE(name);
    ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry(name, "plain")));
    EXPECT_TRUE(ExtractIgnoringFailures(fixture).empty());
    EXPECT_EQ(ReadWhole(fixture.TargetFile(name)), "plain");
  }
}

// An item whose full path is far past the 260 characters of the old limit
// is written whole, its folders too.
TEST(ExtractWin32Test, APathPastTheOldLengthLimitIsExtracted) {
  std::string name;
  for (int level = 0; level < 8; ++level)
    name += std::string(40, static_cast<char>('a' + level)) + "/";
  name += "deep.txt";
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry(name, "deep")));
  ASSERT_GT(fs::absolute(fixture.TargetFile(name)).wstring().size(), 300u);
  EXPECT_TRUE(ExtractIgnoringFailures(fixture).empty());
  EXPECT_EQ(ReadWhole(fixture.TargetFile(name)), "deep");
}

// A target given in the prefixed form that lifts the length limit is used as
// it is: the folders and the file below it are made there.
TEST(ExtractWin32Test, APrefixedTargetFolderIsExtractedInto) {
  ArchiveFixture fixture(ZipWriter()
                             .Add(test::StoredEntry("top.txt", "top"))
                             .Add(test::StoredEntry("sub/inner.txt", "inner")));
  const std::wstring prefixed = LongWidePath(fixture.Target());
  fixture.Archive().BaseDir = std::u16string(prefixed.begin(), prefixed.end());
  EXPECT_TRUE(ExtractIgnoringFailures(fixture).empty());
  EXPECT_EQ(ReadWhole(fixture.TargetFile("top.txt")), "top");
  EXPECT_EQ(ReadWhole(fixture.TargetFile("sub/inner.txt")), "inner");
}

}  // namespace
}  // namespace za
