// The replacement file where Windows differs: a process ended while it
// writes one leaves nothing. Built only for Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "archive/replacement_file.h"
#include "tests/support/temp_dir.h"

namespace za {
namespace {

namespace fs = std::filesystem;

// Set in the child that this test starts: the target it writes part of a
// replacement for before it ends itself.
constexpr wchar_t kChildTarget[] = L"TERVANE_TEST_REPLACEMENT_TARGET";
constexpr DWORD kChildWaitMs = 120000;

// The child's part: a replacement written in part, then the process ended
// without a chance to clean up, as when it is killed.
void WritePartOfAReplacementAndEnd(const std::wstring& target) {
  auto replacement = TReplacementFile::Create(test::Utf8Path(fs::path(target)));
  if (!replacement) ::TerminateProcess(::GetCurrentProcess(), 2);
  replacement->Stream().WriteBuffer("partial", 7);
  ::TerminateProcess(::GetCurrentProcess(), replacement->TemporaryPath().empty() ? 3 : 0);
}

std::wstring ChildTarget() {
  wchar_t value[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(kChildTarget, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

TEST(ReplacementFileWin32Test, AnEndedRunLeavesTheOldFileAndNoPartialFile) {
  if (const std::wstring target = ChildTarget(); !target.empty())
    WritePartOfAReplacementAndEnd(target);

  test::TempDir dir;
  const fs::path target = dir / "app.dll";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  test::WriteFileBytes(target, old);

  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = std::wstring(L"\"") + self +
                         L"\" --gtest_filter=ReplacementFileWin32Test."
                         L"AnEndedRunLeavesTheOldFileAndNoPartialFile";
  ASSERT_TRUE(::SetEnvironmentVariableW(kChildTarget, target.wstring().c_str()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableW(kChildTarget, nullptr);
  ASSERT_TRUE(started);
  ::CloseHandle(child.hThread);
  const DWORD waited = ::WaitForSingleObject(child.hProcess, kChildWaitMs);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(child.hProcess, 1);
  DWORD status = 1;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  ASSERT_EQ(status, 0u);

  EXPECT_EQ(test::ReadFileBytes(target), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace za
