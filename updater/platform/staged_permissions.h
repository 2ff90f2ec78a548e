#pragma once

#include <string>

#include "updater/stage/installation_archive.h"

namespace tervane {

// A staged file that replaces an installed one, from an item that carries
// no permission bits of its own, keeps the installed file's bits, so that
// an executable stays executable. `staging` ends in a separator. Windows
// files have no permission bits: there it does nothing.
void carryOverPermissions(const InstallationArchive& za, const std::string& installation,
                          const std::string& staging);

}  // namespace tervane
