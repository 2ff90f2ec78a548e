#pragma once

// What the Win32 implementations of the os services share: paths and text
// converted at the boundary, and the system's errors told as errno values,
// so callers report them as they do on POSIX systems.

#include <string>
#include <string_view>

namespace za {

// UTF-16 for a Win32 call from UTF-8; false when the text is not valid UTF-8.
bool WideFromUtf8(std::string_view text, std::wstring& wide);
std::string Utf8FromWide(std::wstring_view wide);

// The form of a UTF-8 path a Win32 call takes: made absolute, with "\\"
// separators, "." and ".." resolved, and the "\\?\" prefix that lifts the
// length limit. Empty, with the thread's last error set, when the path is
// not valid UTF-8 or cannot be made absolute.
std::wstring WidePath(const std::string& path);

// The errno value that tells a Win32 error (GetLastError) on POSIX systems.
int ErrnoFromWin32Error(unsigned long error);
// Sets errno from the thread's last Win32 error.
void SetErrnoFromLastError();

}  // namespace za
