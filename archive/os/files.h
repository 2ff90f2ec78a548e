#pragma once

#include <string>

namespace za {

// The native (UTF-8, "/" separated) form of a reader path, whose separators
// may be "\\" or "/".
std::string NativePath(const std::u16string& path);

// The name part of a path: the text after its last "\\", "/" or ":".
std::u16string NamePartOf(const std::u16string& path);

// True when a regular file (not a folder) exists at path.
bool FileExists(const std::u16string& path);

// True when path names drive A: or B:, or lies on a file system whose block
// device reports itself removable (on Windows: on a drive of the removable
// kind). A missing file is judged by its folder.
bool IsOnRemovableDrive(const std::u16string& path);

}  // namespace za
