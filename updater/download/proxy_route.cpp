// Windows' proxy and bypass lists turned into libcurl's proxy and no-proxy list.
#include "updater/download/proxy_route.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace tervane {
namespace {

// Loopback addresses never go through a proxy unless "<-loopback>" says so.
constexpr char kLoopback[] = "localhost,127.0.0.1,::1";

std::vector<std::string> entriesOf(const std::string& list) {
  std::vector<std::string> entries;
  std::string entry;
  for (const char c : list + ";") {
    if (c == ';' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      if (!entry.empty()) entries.push_back(entry);
      entry.clear();
    } else {
      entry += c;
    }
  }
  return entries;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string schemeOf(const std::string& url) {
  const size_t end = url.find("://");
  return end == std::string::npos ? std::string() : lowered(url.substr(0, end));
}

// The host of a URL (or of "host:port"), without user, port or brackets.
std::string hostOf(const std::string& url) {
  const size_t schemeEnd = url.find("://");
  std::string_view rest(url);
  if (schemeEnd != std::string::npos) rest.remove_prefix(schemeEnd + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(1, rest.find(']') - 1));
  if (rest.find(':') != rest.rfind(':')) return std::string(rest);  // a bare IPv6 address
  return lowered(std::string(rest.substr(0, rest.find(':'))));
}

bool isIpv4Pattern(const std::string& host) {
  return !host.empty() && host.find_first_not_of("0123456789.*") == std::string::npos;
}

// "10.*" or "192.168.1.*" as the network libcurl understands ("10.0.0.0/8");
// empty for a pattern that is not a run of whole numbers then stars.
std::string networkOf(const std::string& pattern) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot; (dot = pattern.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(pattern.substr(start, dot - start));
  parts.push_back(pattern.substr(start));
  if (parts.size() > 4) return {};
  size_t fixed = 0;
  while (fixed < parts.size() && parts[fixed] != "*") {
    if (parts[fixed].empty() || parts[fixed].size() > 3 || std::stoi(parts[fixed]) > 255) return {};
    ++fixed;
  }
  for (size_t i = fixed; i < parts.size(); ++i)
    if (parts[i] != "*") return {};
  if (fixed == 0) return "*";
  std::string network;
  for (size_t i = 0; i < 4; ++i) network += (i ? "." : "") + (i < fixed ? parts[i] : "0");
  return network + "/" + std::to_string(8 * fixed);
}

// One bypass entry as libcurl's no-proxy entry; empty when it cannot be said.
std::string noProxyEntryOf(const std::string& entry) {
  std::string host = hostOf(entry);
  if (host == "*") return host;
  if (isIpv4Pattern(host) && host.find('*') != std::string::npos) return networkOf(host);
  // "*.example.com" and ".example.com": the domain and every name below it.
  if (host.rfind("*.", 0) == 0) host.erase(0, 2);
  if (host.rfind('.', 0) == 0) host.erase(0, 1);
  if (host.empty() || host.find('*') != std::string::npos) return {};
  return host;
}

// The proxy of the list for a URL of `scheme`: the one named for the scheme,
// else the one for every scheme, else a SOCKS proxy; empty for none.
std::string proxyFor(const std::string& scheme, const std::string& proxyList) {
  std::string forAll, socks;
  for (const std::string& entry : entriesOf(proxyList)) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      if (forAll.empty()) forAll = entry;
      continue;
    }
    const std::string named = lowered(entry.substr(0, equals));
    const std::string server = entry.substr(equals + 1);
    if (server.empty()) continue;
    if (named == scheme) return server;
    if (named == "socks" && socks.empty()) socks = "socks4://" + server;
  }
  return forAll.empty() ? socks : forAll;
}

}  // namespace

ProxyRoute proxyRouteFor(const std::string& url, const std::string& proxyList,
                         const std::string& bypassList) {
  const std::string proxy = proxyFor(schemeOf(url), proxyList);
  if (proxy.empty()) return {};
  const std::string host = hostOf(url);
  bool loopback = true;
  std::string noProxy;
  for (const std::string& entry : entriesOf(bypassList)) {
    const std::string name = lowered(entry);
    if (name == "<-loopback>") {
      loopback = false;
    } else if (name == "<local>") {
      // libcurl has no such entry; the URL's own host is decided here.
      if (host.find_first_of(".:") == std::string::npos) return {};
    } else if (const std::string said = noProxyEntryOf(entry); !said.empty()) {
      noProxy += (noProxy.empty() ? "" : ",") + said;
    }
  }
  if (loopback) noProxy += (noProxy.empty() ? "" : ",") + std::string(kLoopback);
  return {proxy, noProxy};
}

}  // namespace tervane
