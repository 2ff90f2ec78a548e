// The separator and the fallback installation folder of POSIX systems.
#include "updater/platform/native_paths.h"

namespace tervane {

const char kPathSeparator = '/';
const char kDefaultFallbackFolder[] = "/opt/tervane";

}  // namespace tervane
