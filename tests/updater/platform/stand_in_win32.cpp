#include "tests/updater/platform/stand_in_win32.h"

#include <windows.h>

#include <vector>

namespace tervane::test {

namespace fs = std::filesystem;

fs::path StandInProgram() {
  // 32768 wide characters is the longest Windows path; the result is cut at the returned length.
  std::vector<wchar_t> self(32768);
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  return fs::path(std::wstring(self.data(), length)).parent_path() / L"updater_stand_in.exe";
}

RunningStandIn::RunningStandIn(const fs::path& folder, const std::string& name) {
  const fs::path program = folder / name;
  fs::copy_file(StandInProgram(), program, fs::copy_options::overwrite_existing);
  std::wstring commandLine = L"\"" + program.wstring() + L"\" 30";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // On failure this returns before process_ and id_ are set.
  if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
    return;
  // Only the process handle is needed; the thread handle is closed at once.
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  id_ = started.dwProcessId;
}

RunningStandIn::~RunningStandIn() {
  if (!process_) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 5000);
  CloseHandle(process_);
}

bool RunningStandIn::endsWithin(unsigned long milliseconds) const {
  // False at once when nothing was started; zero milliseconds only checks whether it already
  // ended.
  return process_ && WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace tervane::test
