#pragma once

#include <cstdint>
#include <string>

#include "archive/os/native_file.h"

namespace za {

// An item's host system, from the high byte of "version made by".
constexpr uint8_t kHostUnix = 3;

// The permission bits a file made here without an item's own gets, before
// the umask narrows them.
constexpr int kNewFilePermissions = 0666;

// The file type the mode of an item made on Unix gives: None when the item
// was made elsewhere, or its high 16 attribute bits hold no mode or a mode
// without a type.
enum class TUnixFileType : uint8_t { None, Regular, Directory, Other };
TUnixFileType UnixFileTypeOf(uint16_t versionMadeBy, uint32_t externalAttributes);

// The permission bits an item carries: the mode in the high 16 bits of its
// external attributes when it was made on Unix and names a regular file (or
// no type); -1 otherwise. Only rwx bits are kept, never setuid, setgid or
// sticky.
int UnixPermissionsOf(uint16_t versionMadeBy, uint32_t externalAttributes);

// Gives an open file the attributes of its item. On POSIX systems: the
// item's permission bits, less the process's umask, when unixPermissions is
// not -1, else the file's current mode; the read-only bit then takes away
// every write bit. On Windows: the read-only, hidden, system and archive
// attributes, read-only also when the item's permission bits (if any) let
// not even its owner write. False when refused.
bool ApplyAttributes(TNativeFile file, uint32_t attributes, int unixPermissions);

// The permission bits to make a new file with so that ApplyAttributes has
// nothing left to change once the umask has narrowed them: the item's own
// bits, or kNewFilePermissions, less every write bit for a read-only item.
// -1 on Windows, where a file's attributes are given after it is made.
int CreationPermissionsOf(uint32_t attributes, int unixPermissions);

// True when the file at the path is read-only: it has no write bit on POSIX
// systems, the read-only attribute on Windows.
bool IsReadOnlyFile(const std::string& path);

// Gives a file that replaces another the permission bits of the one it
// replaces (its owner may write: the item's attributes decide that later),
// so an executable stays executable. False when either is not readable.
// Windows files have no such bits: there it only tells that the replaced
// file is there.
bool CarryOverPermissions(TNativeFile file, const std::string& replacedPath);

}  // namespace za
