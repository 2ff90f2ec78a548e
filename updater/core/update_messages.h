#pragma once

#include <string>

#include "updater/core/release_download.h"
#include "updater/core/release_installation.h"

namespace tervane {

// The message that tells the user why nothing was installed.
std::string fetchFailureMessage(const FetchResult& fetched);

// The message that tells the user that the update is incomplete and which
// items were not installed (the first few of them by name).
std::string incompleteMessage(const InstallationReport& report);

}  // namespace tervane
