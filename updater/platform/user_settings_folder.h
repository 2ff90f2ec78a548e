#pragma once

#include <string>

namespace tervane {

// The running user's own settings folder, outside every installation:
// XDG_CONFIG_HOME, else ~/.config, on POSIX systems (run as root, the
// account's own home, whatever HOME says); %APPDATA% on Windows. Without a
// separator at its end; empty when there is no such folder.
std::string userSettingsFolder();

}  // namespace tervane
