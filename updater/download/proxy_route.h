#pragma once

#include <string>

namespace tervane {

// How a download reaches its URL, in the terms of libcurl's CURLOPT_PROXY
// and CURLOPT_NOPROXY. An empty `proxy` is a direct connection.
struct ProxyRoute {
  std::string proxy;
  std::string noProxy;
};

// The route for `url` given the proxy settings as Windows keeps them: the
// proxy list ("host:port", or "http=host:port;https=host:port;socks=..."
// separated by ';' or spaces; a proxy auto-configuration's answer has the
// same shape) and the bypass list ("*.example.com;10.*;<local>", where
// "<local>" stands for host names without a dot and "<-loopback>" takes
// back the bypass that loopback addresses always have). Entries of the
// bypass list that libcurl cannot express (a wildcard inside a name) are
// left out, so those hosts go through the proxy.
ProxyRoute proxyRouteFor(const std::string& url, const std::string& proxyList,
                         const std::string& bypassList);

}  // namespace tervane
