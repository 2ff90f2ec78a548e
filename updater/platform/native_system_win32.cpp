// The system's operations on Windows: wide Win32 functions, the version resource, ShellExecuteW.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "updater/common/texts.h"
#include "updater/platform/native_system.h"
#include "updater/platform/paths.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// Upper bound on the buffer growth in ownExecutablePath. Doubling from MAX_PATH gives 260, 520, …
// 16640, 33280; once the size reaches this bound, a name that is still cut short gives up with an
// empty path instead of growing further.
constexpr size_t kLongestPath = 32768;  // UTF-16 units, "\\?\" paths included

// INVALID_FILE_ATTRIBUTES comes back when the path cannot be queried, and both fileExists and
// folderExists read that as absent.
DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widePath(path).c_str()); }

}  // namespace

std::string NativeSystem::ownExecutablePath() const {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    // A null module names the running executable. The returned length equals the buffer size when
    // the name was cut short, and is zero on failure.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // Only a length strictly below the buffer size means the whole name fit; the explicit length
    // keeps the terminator out of the conversion.
    if (length < path.size()) return utf8FromWide(std::wstring(path.data(), length));
    if (path.size() >= kLongestPath) return {};
    path.resize(path.size() * 2);
  }
}

bool NativeSystem::fileExists(const std::string& path) const {
  const DWORD attributes = attributesOf(path);
  // A folder answers false here and true in folderExists; a missing or unreadable path is false in
  // both.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool NativeSystem::folderExists(const std::string& path) const {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void NativeSystem::createFolderPath(const std::string& path) {
  // Building the path from UTF-8 keeps non-ASCII names intact; this overload of create_directories
  // throws std::filesystem::filesystem_error on failure.
  std::filesystem::create_directories(pathFromUtf8(path));
}

void NativeSystem::setWorkingDirectory(const std::string& path) {
  if (!SetCurrentDirectoryW(widePath(path).c_str()))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "Cannot change to folder " + path);
}

std::string NativeSystem::workingDirectory() const {
  // Asked with no buffer, the call answers the size needed including the terminator.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> folder(size + 1);
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
  // Zero is a failure. A length not below the buffer is the size now needed, which happens when
  // the directory grew between the two calls. Both cases give an empty string.
  return length == 0 || length >= folder.size() ? std::string()
                                                : utf8FromWide(std::wstring(folder.data(), length));
}

std::string NativeSystem::ownFileVersion() const {
  const std::string version = fileVersion(ownExecutablePath());
  // An executable without a usable version resource reports the kNoVersionResource text instead of
  // an empty string.
  return version.empty() ? texts::kNoVersionResource : version;
}

std::string NativeSystem::fileVersion(const std::string& path) const {
  const std::wstring program = wideFromUtf8(path);
  DWORD ignored = 0;
  // The second argument only receives a zero. A zero size means the file has no version resource
  // or cannot be read.
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  std::vector<unsigned char> resource(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  // The root block "\" is the VS_FIXEDFILEINFO; a block that is too short or has the wrong
  // signature counts as no resource.
  if (size == 0 || !GetFileVersionInfoW(program.c_str(), 0, size, resource.data()) ||
      !VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
      fixedSize < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE)
    return {};
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionLS));
}

std::string NativeSystem::localUserName() const {
  std::vector<wchar_t> name(257);  // UNLEN + 1
  for (;;) {
    DWORD size = static_cast<DWORD>(name.size());
    // On success the buffer holds a NUL-terminated name, and the conversion reads up to that
    // terminator.
    if (GetUserNameW(name.data(), &size)) return utf8FromWide(name.data());
    // On ERROR_INSUFFICIENT_BUFFER, size holds the units needed. A size no larger than the current
    // buffer would not make progress, so the loop ends with an empty name instead of spinning.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= name.size()) return {};
    name.resize(size);
  }
}

std::string NativeSystem::computerName() const {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success size is the name's length without the terminator, which fixes the converted length.
  return GetComputerNameW(name, &size) ? utf8FromWide(std::wstring(name, size)) : std::string();
}

LocalDateTime NativeSystem::localDateTime() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Only whole seconds are kept; milliseconds and the day of the week are dropped.
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void NativeSystem::shellOpen(const std::string& path) {
  // The result of ShellExecuteW is discarded, so a missing file or association never reaches the
  // caller.
  ShellExecuteW(nullptr, L"open", widePath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void NativeSystem::sleepMilliseconds(int milliseconds) {
  // A negative duration becomes Sleep(0), which only gives up the rest of the time slice, instead
  // of wrapping to a huge DWORD through the cast.
  Sleep(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds));
}

}  // namespace tervane
