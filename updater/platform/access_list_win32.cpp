// Access lists on Windows: who may change a folder, who the running user is.
#include "updater/platform/access_list_win32.h"

// After windows.h.
#include <aclapi.h>
#include <sddl.h>

namespace tervane {
namespace {

// Everyone, Authenticated Users, Users, INTERACTIVE.
constexpr WELL_KNOWN_SID_TYPE kOrdinaryUsers[] = {WinWorldSid, WinAuthenticatedUserSid,
                                                  WinBuiltinUsersSid, WinInteractiveSid};

std::vector<BYTE> copyOf(PSID sid) {
  const auto* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// The token's information of `kind`, or empty.
std::vector<BYTE> tokenInformation(TOKEN_INFORMATION_CLASS kind) {
  // The first query passes no buffer only to learn the size; a size of 0, or a second query that
  // fails, leaves the result empty, and the token is closed on both paths.
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<BYTE> information(size);
  if (size == 0 || !GetTokenInformation(token, kind, information.data(), size, &size))
    information.clear();
  CloseHandle(token);
  return information;
}

}  // namespace

// The access check goes by effective rights, so groups a SID belongs to and deny entries are
// weighed as the system would weigh them.
bool ordinaryUsersHave(PACL dacl, DWORD rights) {
  // A null access list grants every right to everybody, so any `rights` are held.
  if (dacl == nullptr) return true;
  for (WELL_KNOWN_SID_TYPE type : kOrdinaryUsers) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    // A group whose SID cannot be made, or whose rights cannot be read, is skipped rather than
    // counted as having rights.
    if (!CreateWellKnownSid(type, nullptr, sid, &size)) continue;
    TRUSTEE_W trustee;
    BuildTrusteeWithSidW(&trustee, sid);
    ACCESS_MASK granted = 0;
    if (GetEffectiveRightsFromAclW(dacl, &trustee, &granted) != ERROR_SUCCESS) continue;
    // One bit in common is enough: a group granted only FILE_ADD_FILE already holds part of
    // kChangesTheFolder.
    if (granted & rights) return true;
  }
  return false;
}

// Holds the user's SID, then the token's default owner, each copied out of its token buffer; a
// failed query drops that entry, so there may be 0, 1 or 2.
std::vector<std::vector<BYTE>> runningUserOwners() {
  std::vector<std::vector<BYTE>> owners;
  const std::vector<BYTE> user = tokenInformation(TokenUser);
  if (!user.empty())
    owners.push_back(copyOf(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
  const std::vector<BYTE> owner = tokenInformation(TokenOwner);
  if (!owner.empty())
    owners.push_back(copyOf(reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner));
  return owners;
}

PSECURITY_DESCRIPTOR ownAccessOnly() {
  const std::vector<BYTE> user = tokenInformation(TokenUser);
  if (user.empty()) return nullptr;
  LPWSTR userSid = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &userSid))
    return nullptr;
  // Protected (P): nothing inherited; the entries pass to what is made inside.
  const std::wstring sddl =
      L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + std::wstring(userSid) + L")";
  // The string SID is freed at once; `sddl` holds its own copy.
  LocalFree(userSid);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return nullptr;
  return descriptor;
}

}  // namespace tervane
