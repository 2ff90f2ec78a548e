#pragma once

#include <cstdio>
#include <string>

namespace zipread {

// What the program needs of the file system, which the platforms provide
// differently.

// What a path (native, UTF-8) names, without following a link at its end.
enum class PathKind { Missing, File, Folder, LinkToFolder, LinkToOther };
PathKind KindOfPath(const std::string& path);

// Opens a file (native path, UTF-8) to read its bytes; nullptr with errno
// set when it cannot.
std::FILE* OpenToRead(const std::string& path);

}  // namespace zipread
