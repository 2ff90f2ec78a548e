// UTF-8 to the UTF-16 of the Win32 wide functions and back, and long paths in the \\?\ form.
#include <windows.h>

#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// Leaves room for the 8.3 name and the terminator that some functions add.
constexpr size_t kClassicPathLimit = MAX_PATH - 12;

bool hasDotComponent(const std::wstring& path) {
  size_t start = 0;
  // The `<=` lets the part after the last backslash be examined too. A trailing backslash yields
  // an empty component, which matches nothing.
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring component = path.substr(start, end - start);
    if (component == L"." || component == L"..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::wstring wideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  // Without an output buffer the call answers the UTF-16 length; because the input length is
  // explicit, no terminator is counted.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  // Same two-pass scheme in the other direction: first the UTF-8 byte count, then the conversion
  // into a string of exactly that size.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

std::wstring widePath(const std::string& path) {
  std::wstring wide = wideFromUtf8(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  // Short paths, paths already in "\\?\" form and paths with "." or ".." components stay
  // unchanged, since the prefixed form would not resolve those components.
  if (wide.size() < kClassicPathLimit || wide.rfind(L"\\\\?\\", 0) == 0 || hasDotComponent(wide))
    return wide;
  const bool drive = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
  // A drive path such as "C:\dir\…" becomes "\\?\C:\dir\…".
  if (drive) return L"\\\\?\\" + wide;
  // A UNC path "\\server\share\…" becomes "\\?\UNC\server\share\…". A long relative path falls
  // through and keeps its classic form.
  if (wide.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
  return wide;
}

}  // namespace tervane
