#pragma once

#include <string>

namespace tervane {

// UTF-8 and the UTF-16 of the Win32 wide functions (Windows only).

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);

// The wide form of a native path for the Win32 file functions: "/" becomes
// "\", and an absolute path too long for the classic limit gets the "\\?\"
// form (which takes the path as it is, so only one without "." or ".."
// components).
std::wstring widePath(const std::string& path);

}  // namespace tervane
