// Folder safety on Windows: what access lists let ordinary users do; elevation from the token.
#include <windows.h>
// After windows.h.
#include <aclapi.h>

#include "updater/common/texts.h"
#include "updater/platform/access_list_win32.h"
#include "updater/platform/folder_safety.h"
#include "updater/platform/wide_text.h"

// The sound minimum on Windows: the access list of each folder is asked
// what the groups every signed-in user belongs to may do there. The owner
// of a folder and rights given to single other users are not looked at.
namespace tervane {
namespace {

// In a folder above: what lets a user move or replace what is in it.
constexpr DWORD kChangesWhatIsIn = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

std::string folderProblem(const std::string& path, bool above) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = widePath(path);
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return path + texts::kCannotExamine + std::to_string(GetLastError()) + ")";
  std::string problem;
  if (ordinaryUsersHave(dacl, above ? kChangesWhatIsIn : kChangesTheFolder))
    problem = path + texts::kWritableByOthers + "ACL)";
  LocalFree(descriptor);
  return problem;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool runsWithMoreRights() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
      elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

Status folderWritableByOthers(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 3 && isSeparator(path.back())) path.pop_back();
  std::string problem = folderProblem(path, false);
  // The folders above, up to the drive's root.
  for (size_t at = path.size(); problem.empty() && at > 0;) {
    at = path.find_last_of("\\/", at - 1);
    if (at == std::string::npos || at < 2) break;
    const std::string above = path.substr(0, at == 2 ? 3 : at);
    problem = folderProblem(above, true);
    if (at == 2) break;
  }
  if (problem.empty()) return {};
  return refused(std::move(problem));
}

Status fileWritableByOthers(const std::string& file) {
  if (GetFileAttributesW(widePath(file).c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  std::string problem = folderProblem(file, false);
  if (problem.empty()) return {};
  return refused(std::move(problem));
}

}  // namespace tervane
