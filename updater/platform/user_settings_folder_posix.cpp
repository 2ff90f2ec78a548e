// The user's settings folder on POSIX systems: XDG_CONFIG_HOME, else ~/.config.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "updater/platform/user_settings_folder.h"

namespace tervane {

std::string userSettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  // Run as root (through sudo, say), HOME may still be another user's:
  // the home is the account's own.
  const char* home = ::geteuid() == 0 ? nullptr : std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* account = ::getpwuid(::geteuid());
    home = account != nullptr ? account->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.config";
}

}  // namespace tervane
