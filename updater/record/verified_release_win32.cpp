// Where the record of the verified release is kept on Windows.
#include <cstdlib>

#include "updater/record/verified_release.h"

namespace tervane {

std::string verifiedReleaseRecordPath() {
  const char* appData = std::getenv("APPDATA");
  if (appData == nullptr || appData[0] == '\0') return {};
  return std::string(appData) + "\\TervaneUpdater\\release-verificata";
}

}  // namespace tervane
