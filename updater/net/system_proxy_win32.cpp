// The user's Internet proxy settings through WinHTTP.
#include <windows.h>
#include <winhttp.h>

#include "updater/net/system_proxy.h"
#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// WinHTTP's strings are the caller's to free.
std::string taken(LPWSTR text) {
  if (text == nullptr) return {};
  std::string utf8 = utf8FromWide(text);
  GlobalFree(text);
  return utf8;
}

struct InternetHandle {
  HINTERNET handle;
  ~InternetHandle() {
    if (handle != nullptr) WinHttpCloseHandle(handle);
  }
};

// The proxy and bypass lists an auto-configuration gives for `url`: "" for
// a direct connection, nothing when there is no answer.
std::optional<std::pair<std::string, std::string>> automaticProxy(const std::wstring& url,
                                                                  LPWSTR configUrl, bool detect) {
  InternetHandle session{WinHttpOpen(L"WebCopy", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
  if (session.handle == nullptr) return std::nullopt;
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (configUrl != nullptr) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = configUrl;
  }
  if (detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  if (!WinHttpGetProxyForUrl(session.handle, url.c_str(), &options, &info)) return std::nullopt;
  std::string proxy = taken(info.lpszProxy);
  std::string bypass = taken(info.lpszProxyBypass);
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) proxy.clear();
  return std::pair{proxy, bypass};
}

}  // namespace

std::optional<ProxyRoute> systemProxyRoute(const std::string& url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
  const bool detect = config.fAutoDetect;
  LPWSTR configUrl = config.lpszAutoConfigUrl;
  std::string proxy = taken(config.lpszProxy);
  std::string bypass = taken(config.lpszProxyBypass);
  if (detect || configUrl != nullptr) {
    // An auto-configuration that answers decides; one that does not leaves
    // the manual settings, as the system's own clients do.
    if (const auto automatic = automaticProxy(wideFromUtf8(url), configUrl, detect)) {
      proxy = automatic->first;
      bypass = automatic->second;
    }
    taken(configUrl);
  } else if (proxy.empty()) {
    return std::nullopt;
  }
  return proxyRouteFor(url, proxy, bypass);
}

}  // namespace tervane
