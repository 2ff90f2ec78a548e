#pragma once

#include <string>

namespace tervane {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folder part of `path`, up to and including its last separator.
std::string folderOf(const std::string& path);

// `folder` with exactly one separator at its end.
std::string withTrailingSeparator(std::string folder);

}  // namespace tervane
