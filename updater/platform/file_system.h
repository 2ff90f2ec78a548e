#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane {

// The file operations of the installation's swap, on native UTF-8 paths.
// The swap only ever renames installed files: on Windows a running
// executable cannot be written over or removed, but it can be renamed.

enum class EntryKind { None, Folder, File, Link, Other };

// What is at `path`; a link is never followed (on Windows every reparse
// point, junctions among them, counts as a link). Other when it cannot be
// looked at. The updater looks at the installation only through this.
EntryKind entryKindAt(const std::string& path);

// Renames `from` to `to` only when nothing is at `to`.
bool renameToFree(const std::string& from, const std::string& to);

// Renames `from` to `to`, replacing in one step a file at `to`.
bool renameReplacing(const std::string& from, const std::string& to);

// Removes the file (on Windows a read-only one too; never a running
// program).
bool removeFile(const std::string& path);

bool removeEmptyFolder(const std::string& path);

// Removes the entry at `path` and, for a folder, everything in it. A link,
// at `path` or inside, is removed as the entry it is and never followed.
// True when nothing is left at `path`.
bool removeTree(const std::string& path);

// Makes the folder `path` with the permissions of the folder `model`, where
// folders have permissions of their own.
bool makeFolderLike(const std::string& path, const std::string& model);

// The same operations on the entry that `relative` ("/" separated) names
// below the folder `root`. Each folder on the way is reached from `root`
// one at a time and never through a link: on POSIX systems through
// descriptors, so that a folder exchanged for a link meanwhile is not gone
// through either. A link on the way makes the operation fail (Other for
// entryKindBelow).
EntryKind entryKindBelow(const std::string& root, const std::string& relative);
// Renames only when nothing is at the target unless `replacing`.
bool renameBelow(const std::string& fromRoot, const std::string& from, const std::string& toRoot,
                 const std::string& to, bool replacing);
bool removeFileBelow(const std::string& root, const std::string& relative);
bool removeEmptyFolderBelow(const std::string& root, const std::string& relative);
// Makes the folder with the permissions of the folder `model` below
// `modelRoot`, where folders have permissions of their own.
bool makeFolderBelow(const std::string& root, const std::string& relative,
                     const std::string& modelRoot, const std::string& model);
// The names of the entries in the folder `relative` below `root` (empty
// for `root` itself), in no order; false when it cannot be listed. Goes
// where no system path limit reaches (on Windows past MAX_PATH).
bool namesBelow(const std::string& root, const std::string& relative,
                std::vector<std::string>& names);

// What tells one file from another: its device and inode (on Windows its
// volume's serial number and its file index).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path` (not a link); false when
// there is none.
bool fileIdentityOf(const std::string& path, FileIdentity& identity);

// Whether the two existing entries lie on one file system: a rename does
// not cross file systems.
bool onSameFileSystem(const std::string& first, const std::string& second);

// The system's text for why the last of these operations failed.
std::string lastFileError();

// Ends the process at once, as a kill from outside would.
[[noreturn]] void endProcessAbruptly();

}  // namespace tervane
