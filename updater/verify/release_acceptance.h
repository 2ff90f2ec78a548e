#pragma once

#include <string>

#include "archive/archiver.h"

namespace tervane {

// Why the open archive cannot be installed over `installation` (a native
// folder ending in a separator), in Italian; empty when it can. A release
// must have been read from its central directory as it stands, hold at
// least one item, no two items sharing bytes, only names that stay inside
// the installation and are not the updater's own, and fit on the
// installation's disk beside the installed files.
std::string releaseArchiveProblem(const za::TZABaseArchiver& archive,
                                  const std::string& installation);

}  // namespace tervane
