// The user's settings folder on Windows: %APPDATA%.
#include "updater/platform/environment.h"
#include "updater/platform/user_settings_folder.h"

namespace tervane {

std::string userSettingsFolder() { return environmentVariable("APPDATA"); }

}  // namespace tervane
