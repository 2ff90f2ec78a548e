// Where the record of the verified release is kept on POSIX systems.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "updater/record/verified_release.h"

namespace tervane {

std::string verifiedReleaseRecordPath() {
  std::string folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    // Run as root (through sudo, say), HOME may still be another user's:
    // the home is the account's own.
    const char* home = ::geteuid() == 0 ? nullptr : std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* account = ::getpwuid(::geteuid());
      home = account != nullptr ? account->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return {};
    folder = std::string(home) + "/.config";
  }
  return folder + "/TervaneUpdater/release-verificata";
}

}  // namespace tervane
