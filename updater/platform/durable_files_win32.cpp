// The updater's small files on Windows: reparse points not followed, FlushFileBuffers.
#include <windows.h>

#include <algorithm>

#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/file_system.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// Full sharing, so that opening a file only to flush it does not clash with the access that others
// already hold on it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Owns one HANDLE and closes it when it goes out of scope, unless it is INVALID_HANDLE_VALUE; it
// cannot be copied, so no handle is closed twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (open()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now, answering whether that went well.
  bool close() {
    const bool closed = CloseHandle(handle_) != 0;
    // Marked invalid so that the destructor does not close the handle a second time.
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Opens `path` itself: a link (reparse point) is opened, not followed, and
// then refused by isRegularFile.
HANDLE openEntry(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(widePath(path).c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isRegularFile(const Handle& file, int64_t* size = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
    return false;
  // The size comes from two 32-bit halves: high 1 and low 5 give 4294967301 bytes.
  if (size) *size = (int64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return true;
}

bool writeAll(const Handle& file, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // WriteFile takes a DWORD count, so the text goes in pieces of at most 1 GiB: 3 GiB takes
    // three writes. A write of zero bytes ends the loop as a failure instead of spinning.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data() + done, piece, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

bool appendAll(const Handle& file, const std::string& text) {
  LARGE_INTEGER none{};
  // The file is not opened in append mode, so the position is moved to its end first.
  return SetFilePointerEx(file.get(), none, nullptr, FILE_END) && writeAll(file, text);
}

// Flushes every file below the folder that may be opened for writing; links
// are not followed. A file that is running or read-only cannot be opened
// so: nothing the updater wrote waits in it.
void flushFilesBelow(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    // Reparse points are skipped, so the walk never follows a link out of the folder; subfolders
    // are walked recursively.
    if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      flushFilesBelow(path);
      continue;
    }
    // Opening for writing fails on a running or read-only file, which is then passed over without
    // flushing.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.open()) FlushFileBuffers(file.get());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

bool writeFileDurably(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  // A link at the temporary name ends the write here, before anything is opened.
  if (entryKindAt(temporary) == EntryKind::Link) return false;
  // No sharing: nobody else can open the temporary file while it is being written.
  Handle file(openEntry(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS));
  if (!file.open()) return false;
  // The data is flushed before the close and the rename, so the name never points at a file whose
  // data is not yet on disk.
  const bool written = isRegularFile(file) && writeAll(file, text) && FlushFileBuffers(file.get());
  if (!file.close() || !written || !renameReplacing(temporary, path)) {
    // On any failure the temporary file goes and `path` keeps what it held.
    DeleteFileW(widePath(temporary).c_str());
    return false;
  }
  // The rename is written through; a folder cannot be flushed on Windows.
  return true;
}

bool appendDurably(const std::string& path, const std::string& text) {
  // A missing file fails here instead of being made; others may only read it meanwhile.
  Handle file(openEntry(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
  if (!file.open()) return false;
  const bool written = isRegularFile(file) && appendAll(file, text) && FlushFileBuffers(file.get());
  return file.close() && written;
}

BoundedAppend appendWithinBound(const std::string& path, const std::string& text, int64_t limit) {
  // OPEN_ALWAYS makes the file when it is missing. With a limit of 1000, a size of 990 and 20
  // bytes of text, nothing is written and NoRoom is returned.
  Handle file(openEntry(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS));
  int64_t size = 0;
  if (!file.open() || !isRegularFile(file, &size)) return BoundedAppend::NotAFile;
  const bool room = size + static_cast<int64_t>(text.size()) <= limit;
  return room && appendAll(file, text) ? BoundedAppend::Appended : BoundedAppend::NoRoom;
}

Result<std::string> readSmallFile(const std::string& path, int64_t limit) {
  Handle file(openEntry(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  int64_t size = 0;
  if (!file.open() || !isRegularFile(file, &size) || size > limit)
    return failed(!file.open()   ? lastFileError()
                  : size > limit ? std::string(texts::kFileTooLarge)
                                 : std::string(texts::kNotAFile));
  std::string text(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 30));
    DWORD read = 0;
    if (!ReadFile(file.get(), text.data() + done, piece, &read, nullptr))
      return failed(lastFileError());
    // Zero bytes before the recorded size is reached means the file shrank while it was read.
    if (read == 0) return failed(texts::kFileShortRead);
    done += read;
  }
  return text;
}

bool isPlainFolder(const std::string& path) { return entryKindAt(path) == EntryKind::Folder; }

bool syncFileSystemOf(const std::string& path) {
  switch (entryKindAt(path)) {
    case EntryKind::Folder: {
      std::wstring folder = widePath(path);
      while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
      flushFilesBelow(folder);
      // True whatever the individual flushes answered.
      return true;
    }
    case EntryKind::File: {
      Handle file(openEntry(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING));
      if (file.open()) FlushFileBuffers(file.get());
      return true;
    }
    default:
      // Nothing there, a link or anything else cannot be synced.
      return false;
  }
}

}  // namespace tervane
