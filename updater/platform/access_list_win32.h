#pragma once
// Access lists on Windows, for the platform layer's own files only.
#include <windows.h>

#include <string>
#include <vector>

namespace tervane {

// What lets a user change what is in a folder, or the folder itself.
inline constexpr DWORD kChangesTheFolder = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_DATA |
                                           FILE_APPEND_DATA | FILE_DELETE_CHILD | WRITE_DAC |
                                           WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;

// Whether the groups every signed-in user belongs to (Everyone,
// Authenticated Users, Users, INTERACTIVE) have any of `rights` in `dacl`;
// no access list at all gives everybody everything.
bool ordinaryUsersHave(PACL dacl, DWORD rights);

// The SIDs that stand for the running user as an owner: the token's user
// and the owner it gives what it makes (Administrators, when elevated).
std::vector<std::vector<BYTE>> runningUserOwners();

// A security descriptor whose access list gives full control to the running
// user, SYSTEM and Administrators, and inherits nothing from above; null
// when it cannot be made. Freed with LocalFree.
PSECURITY_DESCRIPTOR ownAccessOnly();

}  // namespace tervane
