// The download folder on Windows: made with an access list of its own, held open for the run.
#include <windows.h>
// After windows.h.
#include <aclapi.h>

#include <random>

#include "updater/common/texts.h"
#include "updater/platform/access_list_win32.h"
#include "updater/platform/download_folder.h"
#include "updater/platform/file_system.h"
#include "updater/platform/wide_text.h"
#include "updater/swap/swap_layout.h"

// The folder is made with an access list that gives full control to the
// running user, SYSTEM and Administrators and inherits nothing (so no write
// for Users from an installation folder under C:\). It is used by its path,
// but held open for the run without delete sharing: while the run holds it,
// nobody can rename, replace or remove it, nor a folder above it.
namespace tervane {
namespace {

// A few tries when the name "download" changes under the updater's hands.
constexpr int kTries = 3;

struct Descriptor {
  PSECURITY_DESCRIPTOR data = nullptr;
  ~Descriptor() { LocalFree(data); }
};

// The folder at `path`, opened without following a link and without
// delete sharing; INVALID_HANDLE_VALUE when it cannot be.
HANDLE openHeld(const std::string& path, DWORD access) {
  return CreateFileW(widePath(path).c_str(), access | FILE_READ_ATTRIBUTES | READ_CONTROL,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the opened entry is a folder of the running user's own: a folder,
// not a link, owned by the user (or by the Administrators the user makes
// things for), which ordinary users cannot change.
bool isOwnFolder(HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(folder, &information)) return false;
  const DWORD attributes = information.dwFileAttributes;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  Descriptor descriptor;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor.data) != ERROR_SUCCESS)
    return false;
  bool ownedByUser = false;
  for (std::vector<BYTE>& sid : runningUserOwners())
    ownedByUser = ownedByUser || (owner != nullptr && EqualSid(owner, sid.data()));
  return ownedByUser && !ordinaryUsersHave(dacl, kChangesTheFolder);
}

// Gives the folder the access list of a new one; its own entries for
// single users go.
void narrowAccess(HANDLE folder) {
  Descriptor access{ownAccessOnly()};
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (access.data == nullptr ||
      !GetSecurityDescriptorDacl(access.data, &present, &dacl, &defaulted) || !present)
    return;
  SetSecurityInfo(folder, SE_FILE_OBJECT,
                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                  dacl, nullptr);
}

bool makeOwnFolder(const std::string& path) {
  Descriptor access{ownAccessOnly()};
  if (access.data == nullptr) return false;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, access.data, FALSE};
  return CreateDirectoryW(widePath(path).c_str(), &attributes) != 0;
}

// Moves what is at `path` (never followed) into a new own folder made
// beside it, under the name "scartata-1", and puts the new folder in its
// place.
bool setAsideForeign(const std::string& installation, const std::string& path) {
  std::random_device random;
  const std::string fresh = installation + kDownloadFolder + ".nuova-" + std::to_string(random());
  if (!makeOwnFolder(fresh)) return false;
  const std::string aside = fresh + "\\" + kSetAsideName + "1";
  if (!MoveFileExW(widePath(path).c_str(), widePath(aside).c_str(), MOVEFILE_WRITE_THROUGH)) {
    RemoveDirectoryW(widePath(fresh).c_str());
    return false;
  }
  return MoveFileExW(widePath(fresh).c_str(), widePath(path).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

DownloadFolder::~DownloadFolder() {
  if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::openOwn(const std::string& installation) {
  const std::string path = installation + kDownloadFolder;
  const HANDLE folder = openHeld(path, 0);
  if (folder == INVALID_HANDLE_VALUE) {
    if (entryKindAt(path) == EntryKind::None) return std::unique_ptr<DownloadFolder>();
    return refused(texts::kDownloadNotOwn);
  }
  if (!isOwnFolder(folder)) {
    CloseHandle(folder);
    return refused(texts::kDownloadNotOwn);
  }
  return std::unique_ptr<DownloadFolder>(
      new DownloadFolder(reinterpret_cast<intptr_t>(folder), path));
}

Result<std::unique_ptr<DownloadFolder>> DownloadFolder::prepare(const std::string& installation,
                                                                bool& setAside) {
  setAside = false;
  const std::string path = installation + kDownloadFolder;
  for (int tried = 0; tried < kTries; ++tried) {
    if (entryKindAt(path) == EntryKind::None && !makeOwnFolder(path)) continue;
    const HANDLE folder = openHeld(path, WRITE_DAC);
    if (folder != INVALID_HANDLE_VALUE && isOwnFolder(folder)) {
      narrowAccess(folder);
      return std::unique_ptr<DownloadFolder>(
          new DownloadFolder(reinterpret_cast<intptr_t>(folder), path));
    }
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    if (entryKindAt(path) == EntryKind::None) continue;
    if (!setAsideForeign(installation, path)) return failed(texts::kCannotSetAsideDownload);
    setAside = true;
  }
  return failed(texts::kCannotMakeDownload);
}

bool ownedByRunningUser(const std::string&) { return true; }

}  // namespace tervane
