// Windows' proxy settings as libcurl's proxy and no-proxy list.
#include "updater/download/proxy_route.h"

#include <gtest/gtest.h>

namespace tervane {
namespace {

// One table row: a label for failure messages, the URL fetched, the Windows proxy list and bypass
// list as given, and the proxy and no-proxy strings that libcurl is expected to receive.
struct RouteCase {
  const char* what;
  const char* url;
  const char* proxyList;
  const char* bypassList;
  const char* proxy;
  const char* noProxy;
};

// Runs proxyRouteFor on each row in order; SCOPED_TRACE attaches the row's label to any failed
// expectation, so a failing row can be found in the table.
template <size_t N>
void expectRoutes(const RouteCase (&cases)[N]) {
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProxyRoute route = proxyRouteFor(c.url, c.proxyList, c.bypassList);
    EXPECT_EQ(route.proxy, c.proxy);
    EXPECT_EQ(route.noProxy, c.noProxy);
  }
}

TEST(ProxyRoute, ChoosesTheProxyOfTheUrlsScheme) {
  const RouteCase cases[] = {
      {"no proxy", "http://web/zel/aggiorna.zip", "", "", "", ""},
      {"one for all", "http://web.example/a", "proxy.lan:3128", "", "proxy.lan:3128",
       "localhost,127.0.0.1,::1"},
      {"one for all, https", "https://web.example/a", "proxy.lan:3128", "", "proxy.lan:3128",
       "localhost,127.0.0.1,::1"},
      {"per scheme", "https://web.example/a", "http=p1:80;https=p2:443;ftp=p3:21", "", "p2:443",
       "localhost,127.0.0.1,::1"},
      {"scheme case and spaces", "HTTP://web.example/a", " HTTP=p1:80  https=p2:443 ", "", "p1:80",
       "localhost,127.0.0.1,::1"},
      {"only another scheme's", "http://web.example/a", "https=p2:443", "", "", ""},
      {"socks when nothing else", "http://web.example/a", "ftp=p3:21;socks=s:1080", "",
       "socks4://s:1080", "localhost,127.0.0.1,::1"},
      {"the scheme's before socks", "http://web.example/a", "socks=s:1080;http=p1:80", "", "p1:80",
       "localhost,127.0.0.1,::1"},
      {"an auto-configuration's list: the first", "http://web.example/a", "p1:80; p2:80", "",
       "p1:80", "localhost,127.0.0.1,::1"},
      {"a proxy with its own scheme", "http://web.example/a", "http=http://p1:80", "",
       "http://p1:80", "localhost,127.0.0.1,::1"},
      {"an empty server is none", "http://web.example/a", "http=;socks=s:1", "", "socks4://s:1",
       "localhost,127.0.0.1,::1"},
  };
  expectRoutes(cases);
}

TEST(ProxyRoute, TranslatesTheBypassList) {
  const RouteCase cases[] = {
      {"names and domains", "http://web.example/a", "p:1",
       "intra.lan; *.corp.example;.other.example", "p:1",
       "intra.lan,corp.example,other.example,localhost,127.0.0.1,::1"},
      {"networks by stars", "http://web.example/a", "p:1", "10.*;192.168.*;172.16.5.*;1.2.3.4",
       "p:1", "10.0.0.0/8,192.168.0.0/16,172.16.5.0/24,1.2.3.4,localhost,127.0.0.1,::1"},
      {"every host", "http://web.example/a", "p:1", "*", "p:1", "*,localhost,127.0.0.1,::1"},
      {"schemes and ports dropped", "http://web.example/a", "p:1",
       "http://a.example:8080,B.Example", "p:1", "a.example,b.example,localhost,127.0.0.1,::1"},
      {"wildcards inside left out", "http://web.example/a", "p:1", "web*.example;10.*.1.*;a*",
       "p:1", "localhost,127.0.0.1,::1"},
      {"loopback taken back", "http://web.example/a", "p:1", "<-loopback>;x.example", "p:1",
       "x.example"},
      {"<local> for a dotted host", "http://web.example/a", "p:1", "<local>", "p:1",
       "localhost,127.0.0.1,::1"},
      {"<local> for a plain name", "http://tervane:8080/a", "p:1", "<LOCAL>", "", ""},
      {"<local> for an IPv6 address", "http://[fe80::1]/a", "p:1", "<local>", "p:1",
       "localhost,127.0.0.1,::1"},
  };
  expectRoutes(cases);
}

}  // namespace
}  // namespace tervane
