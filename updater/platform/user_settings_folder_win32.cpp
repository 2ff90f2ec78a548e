// The user's settings folder on Windows: %APPDATA%.
#include <cstdlib>

#include "updater/platform/user_settings_folder.h"

namespace tervane {

std::string userSettingsFolder() {
  const char* appData = std::getenv("APPDATA");
  if (appData == nullptr || appData[0] == '\0') return {};
  return appData;
}

}  // namespace tervane
