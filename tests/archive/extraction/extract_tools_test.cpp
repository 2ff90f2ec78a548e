// Extraction of archives made by other tools, compared with what Info-ZIP
// unzip makes of the same archives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <string_view>

#include "archive/archiver.h"
#include "archive/os/unicode.h"
#include "tests/support/external_archivers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_archives.h"

namespace za {
namespace {

namespace fs = std::filesystem;
using test::ExternalArchiver;
using test::ShellQuote;

void WriteContent(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  test::WriteFileBytes(path, bytes);
}

std::vector<uint8_t> Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random() % 16);  // compressible noise
  return bytes;
}

#ifndef _WIN32  // the cases below run on POSIX systems only
// A small installation: text, an empty file, items over the stored piece
// size and over 1 MiB, an executable, a read-only file, an empty folder and
// non-ASCII names. Every time stamp is on an even second: the reader gives
// files the item's DOS stamp (2-second steps), while unzip prefers the exact
// time of an extended-timestamp field where the archiver wrote one.
void MakeSourceTree(const fs::path& root, bool nonAsciiNames) {
  WriteContent(root / "readme.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  WriteContent(root / "empty.txt", {});
  WriteContent(root / "sub/dir/x.dll", Noise(200000, 1));
  WriteContent(root / "big.bin", Noise(3 * 1048576 + 123, 2));
  WriteContent(root / "bin/tool.sh", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
  fs::permissions(root / "bin/tool.sh", fs::perms(0755));
  WriteContent(root / "docs/ro.txt", {'r', 'o'});
  fs::permissions(root / "docs/ro.txt", fs::perms(0444));
  if (nonAsciiNames) WriteContent(root / "caff\xC3\xA8/\xE2\x82\xAC.txt", {'e', 'u', 'r', 'o'});
  fs::create_directories(root / "emptydir");
  test::RunCommand("find " + ShellQuote(test::Utf8Path(root)) +
                   " -exec touch -h -d '2023-05-06 07:08:10' {} +");
}

struct Entry {
  bool folder;
  std::vector<uint8_t> bytes;
  time_t modified;
  mode_t permissions;
};

#endif

#ifndef _WIN32
std::map<std::string, Entry> Snapshot(const fs::path& root) {
  std::map<std::string, Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    struct stat st;
    if (::lstat(item.path().c_str(), &st) != 0) continue;
    Entry entry{S_ISDIR(st.st_mode), {}, st.st_mtime, st.st_mode & 07777};
    if (!entry.folder) entry.bytes = test::ReadFileBytes(item.path());
    entries[fs::relative(item.path(), root).generic_string()] = std::move(entry);
  }
  return entries;
}
#endif

class ExtractToolsTest : public ::testing::TestWithParam<ExternalArchiver> {};

TEST_P(ExtractToolsTest, GivesTheFilesBytesTimesAndPermissionsUnzipGives) {
#ifdef _WIN32
  GTEST_SKIP() << "compares Unix permissions and times with unzip's extraction of archives "
                  "that four archivers make in the test";
#else
  test::TempDir dir;
  // Info-ZIP zip stores names in the local character set without marking
  // them as UTF-8; the reader takes such names as OEM (code page 850) names,
  // as archives from Windows have them, while unzip on Linux keeps the bytes.
  MakeSourceTree(dir / "source", GetParam() != ExternalArchiver::InfoZip);
  const fs::path zipPath = dir / "archive.zip";
  test::PackFolder(GetParam(), dir / "source", zipPath);
  test::RunCommand("unzip -q " + ShellQuote(test::Utf8Path(zipPath)) + " -d " +
                   ShellQuote(test::Utf8Path(dir / "unzip")));

  TZipArchive archive;
  archive.FileName = Utf16FromUtf8(test::Utf8Path(zipPath));
  archive.Open();
  archive.BaseDir = Utf16FromUtf8(test::Utf8Path(dir / "ours"));
  std::vector<std::string> failures;
  archive.OnProcessFileFailure = [&](TComponent*, const std::u16string& name, TZAProcessOperation,
                                     int32_t, int32_t, const std::u16string& message, TZAAction&) {
    failures.push_back(Utf8FromUtf16(name) + ": " + Utf8FromUtf16(message));
  };
  archive.ExtractByMask(u"*.*", kDefaultSearchAttr, u"");
  archive.Close();
  EXPECT_TRUE(failures.empty()) << failures.front();

  const auto expected = Snapshot(dir / "unzip");
  const auto extracted = Snapshot(dir / "ours");
  ASSERT_FALSE(expected.empty());
  for (const auto& [name, want] : expected) {
    const auto got = extracted.find(name);
    ASSERT_NE(got, extracted.end()) << name;
    EXPECT_EQ(got->second.folder, want.folder) << name;
    if (want.folder) continue;  // folders get no stamp or attributes of their own
    EXPECT_TRUE(got->second.bytes == want.bytes) << name;
    EXPECT_EQ(got->second.modified, want.modified) << name;
    EXPECT_EQ(got->second.permissions, want.permissions) << name;
  }
  EXPECT_EQ(extracted.size(), expected.size());
#endif
}

INSTANTIATE_TEST_SUITE_P(Archivers, ExtractToolsTest,
                         ::testing::Values(ExternalArchiver::InfoZip, ExternalArchiver::SevenZip,
                                           ExternalArchiver::BsdTar,
                                           ExternalArchiver::PythonZipfile),
                         [](const auto& info) {
                           std::string name = test::NameOf(info.param);
                           name.erase(std::remove_if(name.begin(), name.end(),
                                                     [](char c) { return !std::isalnum(c); }),
                                      name.end());
                           return name;
                         });

}  // namespace
}  // namespace za

namespace za {
namespace {

// Encrypted items from 7-Zip: deciphered with the password, and left out
// silently (nothing written, no failure) when the password request is
// cancelled.
TEST(ExtractEncryptedTest, DeciphersOrSkipsWhatSevenZipEnciphered) {
  for (const char* method : {"ZipCrypto", "AES256"}) {
    test::TempDir dir;
    WriteContent(dir / "source/secret.txt", Noise(300000, 3));
    const std::string key = std::string("extract/7zip-") + method + ".zip";
#ifdef _WIN32
    const fs::path zipPath = test::KeptToolArchive(key);
    if (zipPath.empty()) GTEST_SKIP() << test::kNoKeptToolArchive;
#else
    const fs::path zipPath = dir / "secret.zip";
    test::RunCommand("cd " + ShellQuote(test::Utf8Path(dir / "source")) +
                     " && 7zz a -tzip -bd -bso0 -bsp0 -pSecret -mem=" + method + " " +
                     ShellQuote(test::Utf8Path(zipPath)) + " secret.txt");
    test::KeepToolArchive(key, zipPath);
#endif
    for (const bool rightPassword : {true, false}) {
      TZipArchive archive;
      archive.FileName = Utf16FromUtf8(test::Utf8Path(zipPath));
      archive.Open();
      archive.BaseDir = Utf16FromUtf8(test::Utf8Path(dir / (rightPassword ? "right" : "wrong")));
      archive.SetPassword(rightPassword ? "Secret" : "guess");
      int failures = 0;
      archive.OnProcessFileFailure = [&](TComponent*, const std::u16string&, TZAProcessOperation,
                                         int32_t, int32_t, const std::u16string&,
                                         TZAAction&) { ++failures; };
      archive.OnPassword = [](TComponent*, const std::u16string&, std::string&, bool& skip) {
        skip = true;
      };
      archive.ExtractByMask(u"*.*", kDefaultSearchAttr, u"");
      // A wrong password passes the traditional cipher's one-byte check once
      // in 256 headers; the item then fails its data check, and as the
      // password request that follows is skipped as well, the failure stands.
      // Either way nothing is written.
      const bool checkMayPass = !rightPassword && std::string_view(method) == "ZipCrypto";
      EXPECT_LE(failures, checkMayPass ? 1 : 0) << method;
      const fs::path extracted = dir / (rightPassword ? "right" : "wrong") / "secret.txt";
      EXPECT_EQ(fs::exists(extracted), rightPassword) << method;
      if (rightPassword) {
        EXPECT_TRUE(test::ReadFileBytes(extracted) ==
                    test::ReadFileBytes(dir / "source/secret.txt"))
            << method;
      }
    }
  }
}

}  // namespace
}  // namespace za
