#pragma once

#include <set>
#include <string>

namespace tervane {

// Removes the hidden temporary files that an installation killed part-way
// left beside its targets, in the folders below `baseFolder` that hold the
// items of `installed` (names relative to it, "/" separated). Only the
// reader's own temporary names are touched, and only in those folders.
void removeLeftoverTemporaries(const std::string& baseFolder,
                               const std::set<std::string>& installed);

}  // namespace tervane
