#pragma once

#include <string>

namespace za {

// Creates a folder and every missing parent (native path). True when the
// folder exists afterwards; the first failure ends the attempt. An empty path
// fails; a path that exists as something other than a folder fails.
bool ForceDirectories(const std::string& path);

// The process's current folder (native); empty when it cannot be told.
std::string CurrentFolder();

// True when a folder exists at the path (links followed).
bool FolderExists(const std::string& path);

// True when an entry other than a folder exists at the path itself (a link
// counts as the entry it is, not as what it points to).
bool FileEntryExists(const std::string& path);

enum class TEntryKind { None, Folder, FileEntry };

// What FolderExists and FileEntryExists would say together, mostly from one
// lstat: a link is followed to tell whether it leads to a folder, and one
// that does counts as the folder. Extraction's probe, which may write into
// a linked folder; a caller that must never follow links needs another.
TEntryKind EntryKindFollowingFolderLinks(const std::string& path);

}  // namespace za
