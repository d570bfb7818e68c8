#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// The "Proxy" setting (group "Services"; --proxy for one run): empty for the proxies the
// environment names, "none" or "direct" for none at all, or the proxy's address.
struct ProxySetting {
    enum class Kind { Environment, Direct, Proxy, Invalid };
    Kind kind = Kind::Environment;
    std::string url; // Kind::Proxy: as written
};

// An address http://, https://, socks5:// or socks5h:// with a host, an optional port
// (1 to 65535) and optional user:password@ (%XX-encoded where needed), nothing after the
// host but an optional "/"; blanks around it are dropped. Anything else is Invalid.
ProxySetting parseProxySetting(std::string_view text);

// The environment a request's proxy is looked up in; nullopt for a variable not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> systemEnvironment(const char* name);

// Which proxy one request goes through, and why.
struct ProxyRoute {
    std::string url;      // as libcurl takes it; empty: directly
    std::string from;     // in words: "the Proxy setting", "the environment variable https_proxy"
    std::string noProxy;  // the hosts that go directly after a redirect (the environment's list)
    bool invalid = false; // the setting is no proxy address: the request must not go out
};

// The setting's proxy for every request; without one, the environment's as curl reads it:
// http_proxy (lower case only: a web server may set HTTP_PROXY from a request's field)
// for http addresses, https_proxy or HTTPS_PROXY for https ones, else all_proxy or
// ALL_PROXY; no_proxy or NO_PROXY (hosts, domains, "*") sends a host directly.
ProxyRoute proxyRoute(const ProxySetting& setting, std::string_view url,
                      const Environment& environment = systemEnvironment);

// Whether a no-proxy list names host: "*", the host itself, or a domain it lies in (with
// or without a leading "."); case and a port in the list are ignored.
bool noProxyNames(std::string_view list, std::string_view host);

// The password of a proxy address as written (%XX-encoded where needed); empty for none.
std::string proxyPassword(std::string_view proxyUrl);
// The address with its password (as written) replaced by password, or taken out with its
// ":" when password is empty; nothing when a password is given to an address without a
// user name.
std::optional<std::string> withProxyPassword(std::string_view proxyUrl, std::string_view password);
// A proxy address with its password as "***", to be shown.
std::string maskedProxy(std::string_view proxyUrl);
// text with every occurrence of the proxy's password (as written and %XX-decoded)
// replaced by "***".
std::string withoutProxyPassword(std::string text, std::string_view proxyUrl);

} // namespace pelmora
