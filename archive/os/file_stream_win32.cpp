// TFileStream on a Win32 file handle: binary, read and written at explicit
// offsets, shared with others as the open mode says.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/errors.h"
#include "archive/os/win32_boundary.h"
#include "archive/stream.h"

namespace za {
namespace {

// The share bits of an open mode, after the framework's share modes.
constexpr uint16_t kShareBits = 0xF0;
constexpr uint16_t kShareDenyWrite = 0x20;
constexpr uint16_t kShareDenyRead = 0x30;
constexpr uint16_t kShareDenyNone = 0x40;
constexpr uint16_t kAccessBits = 0x3;
constexpr uint16_t kAccessReadWrite = 0x2;

// One call moves at most this much; larger counts take several.
constexpr int64_t kLargestTransfer = 1 << 30;

DWORD ShareModeOf(uint16_t mode) {
  // A new file may be read by others while it is written, never written.
  if (mode == fmCreate) return FILE_SHARE_READ;
  switch (mode & kShareBits) {
    case kShareDenyWrite:
      return FILE_SHARE_READ;
    case kShareDenyRead:
      return FILE_SHARE_WRITE;
    case kShareDenyNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:  // exclusive
      return 0;
  }
}

OVERLAPPED At(int64_t position) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
  place.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return place;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : path_(path) {
  const bool create = mode == fmCreate;
  const DWORD access = create || (mode & kAccessBits) == kAccessReadWrite
                           ? GENERIC_READ | GENERIC_WRITE
                           : GENERIC_READ;
  const std::wstring wide = WidePath(path);
  if (!wide.empty())
    file_ = ::CreateFileW(wide.c_str(), access, ShareModeOf(mode), nullptr,
                          create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == kNoNativeFile) {
    const DWORD error = ::GetLastError();
    // A folder refuses to be opened as a file with "access denied"; it is
    // told as what it is, as on POSIX systems.
    const int reason =
        error == ERROR_ACCESS_DENIED && IsFolder(wide) ? EISDIR : ErrnoFromWin32Error(error);
    const std::string text = std::strerror(reason);
    if (create) throw EFCreateError("Cannot create file \"" + path + "\". " + text);
    throw EFOpenError("Cannot open file \"" + path + "\". " + text);
  }
}

TFileStream::~TFileStream() { CloseNativeFile(file_); }

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count && position_ >= 0) {
    const auto wanted = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    OVERLAPPED place = At(position_);
    DWORD moved = 0;
    // At the end a read answers ERROR_HANDLE_EOF or moves nothing.
    if (!::ReadFile(file_, out + done, wanted, &moved, &place) || moved == 0) break;
    done += moved;
    position_ += moved;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < count && position_ >= 0) {
    const auto wanted = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    OVERLAPPED place = At(position_);
    DWORD moved = 0;
    if (!::WriteFile(file_, in + done, wanted, &moved, &place)) {
      SetErrnoFromLastError();
      break;
    }
    if (moved == 0) break;
    done += moved;
    position_ += moved;
  }
  return done;
}

int64_t TFileStream::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file_, &size)) return 0;
  return size.QuadPart;
}

}  // namespace za
