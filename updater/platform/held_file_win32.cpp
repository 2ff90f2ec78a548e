// A held file on Windows: a handle shared for reading only, read at offsets.
#include <windows.h>

#include "updater/common/texts.h"
#include "updater/platform/file_system.h"
#include "updater/platform/held_file.h"
#include "updater/platform/wide_text.h"

namespace tervane {

Result<std::unique_ptr<HeldFile>> HeldFile::open(const std::string& path) {
  // Shared for reading only: nobody may write, rename or remove it meanwhile.
  const HANDLE handle = CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed(lastFileError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
    CloseHandle(handle);
    return failed(texts::kNotAFile);
  }
  // The file size from its two 32-bit halves.
  const int64_t size = (int64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return std::unique_ptr<HeldFile>(new HeldFile(reinterpret_cast<intptr_t>(handle), path, size));
}

HeldFile::~HeldFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

int64_t HeldFile::readAt(int64_t offset, unsigned char* buffer, size_t size) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  // A read is capped at 1 GiB because ReadFile takes a DWORD count. Callers get a short count and
  // must read again from the new offset.
  const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, piece, &read, &at)) return read;
  // Reading at or past the end reports ERROR_HANDLE_EOF, which becomes 0 as the header promises.
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace tervane
