#pragma once

#include <string>

#include "updater/common/result.h"

namespace tervane {

// The newest release whose signed manifest this user's updater has
// verified, kept outside every installation in the user's own settings
// folder, as the record of a replay-proof client: a signed release older
// than it is refused even where the installation has no record of its own
// (every installation before its first update, or one whose record was
// removed). A machine that has never verified a manifest has no such
// record, and takes any signed release newer than the installed one.

// Where the record is kept: the file "release-verificata" in the folder
// "TervaneUpdater" of the user's settings folder (see
// userSettingsFolder); empty when there is no such folder.
std::string verifiedReleaseRecordPath();

// The release recorded at `record`, or empty when there is no record (or no
// place for one); Failed, with why, when a record is there but cannot be
// read or holds no release.
Result<std::string> readVerifiedRelease(const std::string& record);

// Records `release` at `record` (making its folder) unless a newer one is
// recorded; failed when it cannot be written. A record that cannot be read
// is replaced.
Status recordVerifiedRelease(const std::string& record, const std::string& release);

}  // namespace tervane
