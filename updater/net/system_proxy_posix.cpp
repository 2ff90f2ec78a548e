// On POSIX systems the proxy settings are the environment's; libcurl reads them.
#include "updater/net/system_proxy.h"

namespace tervane {

std::optional<ProxyRoute> systemProxyRoute(const std::string&) { return std::nullopt; }

}  // namespace tervane
