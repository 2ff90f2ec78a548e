// No permissions carried to staged files on Windows: the extraction sets the read-only attribute.
#include "updater/platform/staged_permissions.h"

namespace tervane {

// The read-only attribute, the only one a Windows file keeps from the item,
// is given by the extraction itself.
void carryOverPermissions(const za::TZABaseArchiver&, const std::string&, const std::string&) {}

}  // namespace tervane
