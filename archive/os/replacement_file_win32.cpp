// The replacement file on Windows: a hidden temporary file beside the
// target, marked to go when it is closed until it is moved over the target
// on Commit.
#include <windows.h>

#include <cerrno>
#include <mutex>

#include "archive/os/files.h"
#include "archive/os/unicode.h"
#include "archive/os/win32_boundary.h"
#include "archive/replacement_file.h"

namespace za {
namespace {

constexpr int kNameAttempts = 100;
constexpr DWORD kTemporaryAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
// Others may read the file, never write it; sharing deletion lets Commit
// move it while it is still open.
constexpr DWORD kTemporarySharing = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kMoveOver = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

DWORD AttributesOf(HANDLE file) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

// Times left at zero stay as they are.
bool SetAttributesOf(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO info{};
  info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

// Moves a file over the target. A read-only target refuses that; whether it
// may be replaced was decided before the file was made, so its attribute is
// taken away for the move (and given back should the move still fail).
bool MoveOver(const std::wstring& from, const std::wstring& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), kMoveOver)) return true;
  DWORD error = ::GetLastError();
  const DWORD targetAttributes = ::GetFileAttributesW(to.c_str());
  if (error == ERROR_ACCESS_DENIED && targetAttributes != INVALID_FILE_ATTRIBUTES &&
      (targetAttributes & FILE_ATTRIBUTE_READONLY) &&
      !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
      ::SetFileAttributesW(to.c_str(), targetAttributes & ~FILE_ATTRIBUTE_READONLY)) {
    if (::MoveFileExW(from.c_str(), to.c_str(), kMoveOver)) return true;
    error = ::GetLastError();
    ::SetFileAttributesW(to.c_str(), targetAttributes);
  }
  errno = ErrnoFromWin32Error(error);
  return false;
}

// Marks the file to go when its last handle closes, or takes the mark
// back. Marked from its creation to its move, the file goes with the
// process should it be killed while writing; a file so marked cannot be
// opened by name, so the mark goes before the move.
bool MarkForDeletionOnClose(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = marked ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Whether the file goes when its handle closes; true when that cannot be
// told.
bool StillMarkedForDeletion(HANDLE file) {
  FILE_STANDARD_INFO info{};
  if (!::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info)) return true;
  if (info.DeletePending) ::SetLastError(ERROR_ACCESS_DENIED);
  return info.DeletePending != FALSE;
}

}  // namespace

// Windows files take no permission bits: ApplyAttributes gives the item's
// attributes once the file is written.
std::unique_ptr<TReplacementFile> TReplacementFile::Create(const std::string& target,
                                                           TTarget targetState, int permissions) {
  auto file = CreateNamed(target, permissions);
  if (file) file->targetState_ = targetState;
  return file;
}

std::unique_ptr<TReplacementFile> TReplacementFile::CreateNamed(const std::string& target,
                                                                int /*permissions*/) {
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = folder + TemporaryName();
    const std::wstring wide = WidePath(path);
    const HANDLE file = wide.empty()
                            ? INVALID_HANDLE_VALUE
                            : ::CreateFileW(wide.c_str(), kTemporaryAccess, kTemporarySharing,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = ErrnoFromWin32Error(error);
      return nullptr;
    }
    // Where the mark is refused, a killed process leaves the file, as
    // before the mark was made.
    MarkForDeletionOnClose(file, true);
    std::unique_ptr<TReplacementFile> replacement(new TReplacementFile(target, path));
    replacement->stream_ = std::make_unique<TFileStream>(file, path);
    return replacement;
  }
  errno = EEXIST;
  return nullptr;
}

TReplacementFile::~TReplacementFile() {
  if (!committed_) RemoveTemporaryName();
  stream_.reset();
}

// The file is removed through its own handle, whatever its name is by now;
// it goes when the handle closes. A read-only file is not removed, so the
// attribute goes first.
void TReplacementFile::RemoveTemporaryName() {
  if (!stream_) return;
  const HANDLE file = stream_->Handle();
  const DWORD attributes = AttributesOf(file);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetAttributesOf(file, attributes & ~FILE_ATTRIBUTE_READONLY);
  MarkForDeletionOnClose(file, true);
}

bool TReplacementFile::Flush() {
  if (::FlushFileBuffers(stream_->Handle())) return true;
  SetErrnoFromLastError();
  return false;
}

std::string TReplacementFile::FolderOf(const std::string& target) {
  const size_t slash = target.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

bool TReplacementFile::VolumeOfFile(uint64_t& volume) const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(stream_->Handle(), &info)) return false;
  volume = info.dwVolumeSerialNumber;
  return true;
}

bool TReplacementFile::Commit() {
  const HANDLE file = stream_->Handle();
  // The file is moved over whatever has the target's name, so an unknown
  // target is looked at first.
  if (targetState_ == TTarget::Unknown) {
    const std::wstring wide = WidePath(target_);
    if (!wide.empty() && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
      errno = EEXIST;
      return false;
    }
  }
  if (!attributesApplied_) {
    const DWORD attributes = AttributesOf(file);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN))
      SetAttributesOf(file, attributes & ~FILE_ATTRIBUTE_HIDDEN);
  }
  const std::wstring from = WidePath(temporaryPath_);
  const std::wstring to = WidePath(target_);
  // A file still marked would go with its handle after the move: a mark
  // that cannot be taken back fails the commit.
  MarkForDeletionOnClose(file, false);
  if (StillMarkedForDeletion(file) || from.empty() || to.empty()) {
    SetErrnoFromLastError();
    committed_ = false;
  } else {
    committed_ = MoveOver(from, to);
  }
  const int refusal = errno;
  if (!committed_) RemoveTemporaryName();
  stream_.reset();
  errno = refusal;
  return committed_;
}

}  // namespace za
