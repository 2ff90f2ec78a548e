#pragma once

#include <cstdint>
#include <string>

#include "updater/common/result.h"

namespace tervane {

// The updater's own small files: written so that they survive a crash or a
// power cut once a call returns true, and read whole within a bound. Paths
// are native.

// Writes `text` as the whole of `path`: beside it first, flushed, then
// renamed over it, and the folder flushed.
bool writeFileDurably(const std::string& path, const std::string& text);

// Appends `text` to the existing file `path` and flushes it.
bool appendDurably(const std::string& path, const std::string& text);

enum class BoundedAppend {
  Appended,
  NoRoom,    // the file would grow beyond the bound: nothing was written
  NotAFile,  // something else is there, or nothing can be made there
};

// Appends `text` to the file `path` (made when missing, never through a
// link) only when it then holds at most `limit` bytes. Not flushed: for
// logs.
BoundedAppend appendWithinBound(const std::string& path, const std::string& text, int64_t limit);

// Reads the regular file `path` (not a link) whole; Failed, with why (in
// Italian), when it is missing, no regular file, larger than `limit` bytes
// or unreadable. A FIFO or a device there is refused at once, never waited
// on.
Result<std::string> readSmallFile(const std::string& path, int64_t limit);

// True when `path` is a folder itself, not a link to one.
bool isPlainFolder(const std::string& path);

// Flushes everything written to the file system that holds `path`: file
// data and the folder entries of renames. (On Windows: the data of the files
// below `path` that may be written; renames are written through and folders
// cannot be flushed.)
bool syncFileSystemOf(const std::string& path);

}  // namespace tervane
