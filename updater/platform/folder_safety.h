#pragma once

#include <string>

#include "updater/common/result.h"

namespace tervane {

// An updater that runs with more rights than the users who may write the
// installation (root on POSIX systems, an elevated administrator on
// Windows) must not take what those users could have put there: their
// settings, their journal, their tervane.exe. Before such a run trusts the
// installation, its folders are checked as a careful administrator would.

// Whether the updater runs with more rights than ordinary users.
bool runsWithMoreRights();

// Refused, naming the first of the folder `folder` and the folders above
// it that users other than the one running the updater (and the
// administrator) may change, with what is wrong, in Italian (or that cannot
// be examined); fine when none. The folders above may be writable by others
// when they are sticky (as /tmp is): nobody else can rename or remove what
// is in them.
Status folderWritableByOthers(const std::string& folder);

// The same for the file `file` itself (it must be the administrator's or
// the running user's, and writable by nobody else) and the folders above
// it; fine when it is not there.
Status fileWritableByOthers(const std::string& file);

}  // namespace tervane
