#pragma once

namespace tervane {

// The separator of native paths: '/' on POSIX systems, '\' on Windows.
extern const char kPathSeparator;

// Where Tervane is looked for when it is not beside the updater, unless the
// settings name another folder.
extern const char kDefaultFallbackFolder[];

}  // namespace tervane
