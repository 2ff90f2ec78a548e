// The running processes of Windows, from the process snapshot, and their ending.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <memory>
#include <vector>

#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/platform/process_list.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const {
    // CreateToolhelp32Snapshot fails with INVALID_HANDLE_VALUE and OpenProcess fails with null, so
    // the closer skips both.
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user SID of a process's token, copied out; empty when unreadable.
std::vector<unsigned char> userSidOf(HANDLE process) {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) return {};
  const Handle token(opened);
  DWORD size = 0;
  // This first call only asks for the required size, and its failure is expected.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  // A zero size means the size query failed outright, so there is nothing to read.
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
    return {};
  // The SID points inside buffer, so it is copied out before buffer is freed.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

std::string accountOf(const std::vector<unsigned char>& sid) {
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  // A name or domain longer than the 256-unit buffers makes the lookup fail, and ListProcesses
  // then reports the owner as unknown.
  if (sid.empty() || !LookupAccountSidW(nullptr, const_cast<unsigned char*>(sid.data()), name,
                                        &nameSize, domain, &domainSize, &use))
    return {};
  // This gives "DOMAIN\name".
  return utf8FromWide(std::wstring(domain) + L"\\" + name);
}

const std::vector<unsigned char>& ownUserSid() {
  // The SID is read once, on first use, from the updater's own token. If it is empty, isOwnUser is
  // false for every process, so all are treated as other users' and none is ended.
  static const std::vector<unsigned char> sid = userSidOf(GetCurrentProcess());
  return sid;
}

bool isOwnUser(const std::vector<unsigned char>& sid) {
  const std::vector<unsigned char>& own = ownUserSid();
  // EqualSid takes non-const pointers; neither SID is changed.
  return !sid.empty() && !own.empty() &&
         EqualSid(const_cast<unsigned char*>(sid.data()), const_cast<unsigned char*>(own.data()));
}

// The file name of the executable a process runs; empty when unreadable.
std::string imageNameOf(HANDLE process) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD size = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process, 0, path.data(), &size))
      return fileNameOf(utf8FromWide(std::wstring(path.data(), size)));
    // The buffer doubles from MAX_PATH while it is too small, stopping at 32768 units; any other
    // error gives an empty name.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry;
  // dwSize must be set before Process32FirstW, or the walk fails.
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    // The updater itself and the entry with id 0 are left out of the list.
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    ProcessEntry process;
    process.id = entry.th32ProcessID;
    // The name comes from the snapshot rather than the process, so it is known even when the
    // process cannot be opened.
    process.imageName = utf8FromWide(entry.szExeFile);
    // Limited query access is enough to read the token. When opening fails the SID stays empty, so
    // sameUser is false and the owner is unknown.
    const Handle opened(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.id));
    std::vector<unsigned char> sid =
        opened ? userSidOf(opened.get()) : std::vector<unsigned char>{};
    process.sameUser = isOwnUser(sid);
    const std::string user = accountOf(sid);
    process.owner =
        user.empty() ? std::string(texts::kProcessUserUnknown) : texts::kProcessUser + user;
    processes.push_back(std::move(process));
  }
  return processes;
}

void EndListedProcess(const ProcessEntry& process, const std::string& upperTarget) {
  const Handle opened(
      OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.id));
  // The id is checked again on the opened handle, since it may have passed to another process
  // after the snapshot. Only a process of the own user whose current image name still contains the
  // target is terminated, with exit code 1 and the result unchecked.
  if (opened && isOwnUser(userSidOf(opened.get())) &&
      upperCaseAscii(imageNameOf(opened.get())).find(upperTarget) != std::string::npos)
    TerminateProcess(opened.get(), 1);
}

}  // namespace tervane
