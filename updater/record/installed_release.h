#pragma once

#include <string>

namespace tervane {

// The record of the release the updater installed, in the installation
// folder: the release row's `versione`, as text.
inline constexpr char kInstalledReleaseFile[] = "TervaneUpdater.release";

// The content of the record for `release`.
std::string installedReleaseText(const std::string& release);

// The release recorded in `installation` (a folder ending in a separator),
// or empty when there is no readable record; when something other than a
// readable record is there, `problem` (when asked) says what, in Italian.
std::string readInstalledRelease(const std::string& installation, std::string* problem = nullptr);

}  // namespace tervane
