#pragma once

#include <cstdint>
#include <string>

namespace za {

// An item's host system, from the high byte of "version made by".
constexpr uint8_t kHostUnix = 3;

// The permission bits an item carries: the mode in the high 16 bits of its
// external attributes when it was made on Unix and names a regular file (or
// no type); -1 otherwise. Only rwx bits are kept, never setuid, setgid or
// sticky.
int UnixPermissionsOf(uint16_t versionMadeBy, uint32_t externalAttributes);

// Gives an open file the Linux form of the attributes: the item's permission
// bits, less the process's umask, when unixPermissions is not -1, else the
// file's current mode; the
// read-only bit then takes away every write bit. False when refused.
bool ApplyAttributes(int fd, uint32_t attributes, int unixPermissions);

// True when the file at the path has no write bit (the Linux read-only).
bool IsReadOnlyFile(const std::string& path);

// Gives a file that replaces another the permission bits of the one it
// replaces (its owner may write: the item's attributes decide that later),
// so an executable stays executable. False when either is not readable.
bool CarryOverPermissions(int fd, const std::string& replacedPath);

}  // namespace za
