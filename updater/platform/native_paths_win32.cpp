// The separator and the fallback installation folder of Windows.
#include "updater/platform/native_paths.h"

namespace tervane {

const char kPathSeparator = '\\';
const char kDefaultFallbackFolder[] = "c:\\mysql\\tervane";

}  // namespace tervane
