#pragma once

#include <string>

#include "archive/archiver.h"

namespace tervane {

// A staged file that replaces an installed regular file, from an item of
// `archive` that carries no permission bits of its own, keeps the installed
// file's bits, so that an executable stays executable; the item's read-only
// attribute, when the archive sets attributes, still takes the write bits
// away. An installed link is not followed: its file keeps the bits it was
// staged with. `staging` ends in a separator. Windows files have no
// permission bits: there it does nothing.
void carryOverPermissions(const za::TZABaseArchiver& archive, const std::string& installation,
                          const std::string& staging);

}  // namespace tervane
