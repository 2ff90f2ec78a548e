#pragma once

#include <string>

#include "updater/common/result.h"

namespace tervane {

// The record of the release the updater installed, in the installation
// folder: the release row's `versione`, as text.
inline constexpr char kInstalledReleaseFile[] = "TervaneUpdater.release";

// The content of the record for `release`.
std::string installedReleaseText(const std::string& release);

// The release recorded in `installation` (a folder ending in a separator),
// or empty when there is no record; the problem says what, when something
// other than a readable record is there.
Result<std::string> readInstalledRelease(const std::string& installation);

}  // namespace tervane
