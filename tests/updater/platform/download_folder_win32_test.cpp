// The download folder on Windows: made with its own access list, reused,
// held for the run, and anything else at its name set aside.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "updater/platform/access_list_win32.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/paths.h"
#include "updater/platform/wide_text.h"
#include "updater/swap/swap_layout.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// Wine keeps no access lists for the host's files and lets a folder held
// open without delete sharing be renamed: what rests on either is shown on
// Windows only.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class DownloadFolderWin32 : public ::testing::Test {
 protected:
  std::unique_ptr<DownloadFolder> prepare(bool& setAside) {
    auto prepared = DownloadFolder::prepare(installation_, setAside);
    EXPECT_TRUE(prepared) << prepared.reason();
    return prepared ? std::move(prepared).value() : nullptr;
  }

  za::test::TempDir scratch_;
  const fs::path folder_ = scratch_.Path() / pathFromUtf8("installazione \xC3\xA8");
  const std::string installation_ = (fs::create_directories(folder_), utf8Of(folder_) + "\\");
  const fs::path download_ = folder_ / kDownloadFolder;
};

TEST_F(DownloadFolderWin32, IsMadeAndReused) {
  bool setAside = true;
  ASSERT_NE(prepare(setAside), nullptr);
  EXPECT_FALSE(setAside);
  EXPECT_TRUE(fs::is_directory(download_));
  std::ofstream(download_ / "aggiorna.zip") << "kept";
  ASSERT_NE(prepare(setAside), nullptr);
  EXPECT_FALSE(setAside);
  EXPECT_TRUE(fs::exists(download_ / "aggiorna.zip"));
  EXPECT_NE(DownloadFolder::openOwn(installation_).value(), nullptr);
}

TEST_F(DownloadFolderWin32, HasAnAccessListOfItsOwn) {
  if (UnderWine()) GTEST_SKIP() << "Wine keeps no access lists";
  bool setAside = true;
  ASSERT_NE(prepare(setAside), nullptr);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(widePath(utf8Of(download_)).c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                  &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the folder inherits its access";
  EXPECT_FALSE(ordinaryUsersHave(dacl, kChangesTheFolder));
  LocalFree(descriptor);
}

// Held for the run: the name cannot be given to another folder meanwhile.
TEST_F(DownloadFolderWin32, CannotBeRenamedWhileHeld) {
  if (UnderWine()) GTEST_SKIP() << "Wine renames a folder held open";
  bool setAside = false;
  auto held = prepare(setAside);
  ASSERT_NE(held, nullptr);
  const std::wstring elsewhere = widePath(utf8Of(folder_ / "altrove"));
  EXPECT_FALSE(MoveFileExW(widePath(utf8Of(download_)).c_str(), elsewhere.c_str(), 0));
  held.reset();
  EXPECT_TRUE(MoveFileExW(widePath(utf8Of(download_)).c_str(), elsewhere.c_str(), 0));
}

// A file, or a folder that every user may write, is set aside unread into
// a new folder of the updater's own.
TEST_F(DownloadFolderWin32, AFileIsSetAside) {
  std::ofstream(download_, std::ios::binary) << "a file";
  EXPECT_EQ(DownloadFolder::openOwn(installation_).kind(), ProblemKind::Refused);
  bool setAside = false;
  ASSERT_NE(prepare(setAside), nullptr);
  EXPECT_TRUE(setAside);
  EXPECT_TRUE(fs::is_directory(download_));
  EXPECT_EQ(za::test::ReadFileText(download_ / (std::string(kSetAsideName) + "1")), "a file");
}

TEST_F(DownloadFolderWin32, AFolderEveryoneMayWriteIsSetAside) {
  if (UnderWine()) GTEST_SKIP() << "Wine keeps no access lists";
  bool setAside = false;
  PSECURITY_DESCRIPTOR everyone = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &everyone, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, everyone, FALSE};
  ASSERT_TRUE(CreateDirectoryW(widePath(utf8Of(download_)).c_str(), &attributes));
  LocalFree(everyone);
  std::ofstream(download_ / "planted") << "x";
  ASSERT_NE(prepare(setAside), nullptr);
  EXPECT_TRUE(setAside);
  EXPECT_FALSE(fs::exists(download_ / "planted"));
  EXPECT_TRUE(fs::exists(download_ / (std::string(kSetAsideName) + "1") / "planted"));
}

}  // namespace
}  // namespace tervane::test
