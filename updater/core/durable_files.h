#pragma once

#include <string>

namespace tervane {

// File operations whose effect survives a crash or a power cut once they
// return true. Paths are native.

// Writes `text` as the whole of `path`: beside it first, flushed, then
// renamed over it, and the folder flushed.
bool writeFileDurably(const std::string& path, const std::string& text);

// Appends `text` to the existing file `path` and flushes it.
bool appendDurably(const std::string& path, const std::string& text);

// True when `path` is a folder itself, not a link to one.
bool isPlainFolder(const std::string& path);

// Flushes everything written to the file system that holds `path`: file
// data and the folder entries of renames.
bool syncFileSystemOf(const std::string& path);

}  // namespace tervane
