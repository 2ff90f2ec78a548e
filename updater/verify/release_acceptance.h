#pragma once

#include <string>

#include "archive/archiver.h"
#include "updater/common/result.h"

namespace tervane {

// Whether the open archive can be installed over `installation` (a native
// folder ending in a separator); refused, with why in Italian, when it
// cannot. A release must have been read from its central directory as it
// stands, hold at least one item, no two items sharing bytes, only names
// that stay inside the installation and are not the updater's own, and fit
// on the installation's disk beside the installed files.
Status acceptReleaseArchive(const za::TZABaseArchiver& archive, const std::string& installation);

}  // namespace tervane
