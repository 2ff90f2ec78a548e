#pragma once

#include <optional>
#include <string>

#include "updater/download/proxy_route.h"

namespace tervane {

// The route the system's proxy settings give for `url`: on Windows the
// user's Internet settings (a proxy auto-configuration, automatic detection,
// or the manual proxy and its bypass list), read through WinHTTP. Nothing
// where the system has none for the user (on Linux the proxy settings are
// the environment's http_proxy, https_proxy and no_proxy, which libcurl
// reads itself).
std::optional<ProxyRoute> systemProxyRoute(const std::string& url);

}  // namespace tervane
