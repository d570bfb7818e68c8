/*
 * Reads the proxy setting, picks the route for one request and edits or hides the password in a
 * proxy address. parseProxySetting turns the text into a kind, and proxyRoute acts on that kind,
 * turning to the environment only when the setting is empty. Both rest on split, which cuts an
 * address into parts without checking them; the password functions use the same parts to find
 * their place in the original text.
 */
#include "ProxySetting.h"

#include "PercentEncoding.h"

#include <cstdlib>

namespace pelmora {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // A character that is no blank exists here, so the search from the end finds one too.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The parts of an address: scheme (lower case, empty when it has none), user info,
// host (without IPv6 brackets), port, and what follows the authority.
struct Address {
    // A string of its own because it is lowered; the views below point into the text given to
    // split, which must outlive them.
    std::string scheme;
    std::string_view userInfo;
    bool hasUserInfo = false;
    std::string_view host;
    std::string_view port;
    // Tells "host:" with an empty port from "host" without one; parseProxySetting refuses only the
    // first.
    bool hasPort = false;
    std::string_view rest;
};

Address split(std::string_view url)
{
    Address a;
    std::string_view authority = url;
    if (const std::size_t mark = url.find("://"); mark != std::string_view::npos) {
        a.scheme = lower(url.substr(0, mark));
        authority = url.substr(mark + 3);
    }
    // The authority is cut off first, so an "@" or ":" in the path is not taken for user info or a
    // port.
    const std::size_t end = authority.find_first_of("/?#");
    if (end != std::string_view::npos) {
        a.rest = authority.substr(end);
        authority = authority.substr(0, end);
    }
    // The last "@" is the border, so an unencoded "@" in the password stays in the user info.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        a.userInfo = authority.substr(0, at);
        a.hasUserInfo = true;
        authority = authority.substr(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        // For "[::1]:80" the bracket closes at 4, and the three characters from 1 on give "::1".
        // Without a closing bracket all the rest becomes the host.
        a.host = authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        authority = close == std::string_view::npos ? std::string_view() : authority.substr(close + 1);
        if (!authority.empty() && authority.front() == ':') {
            a.port = authority.substr(1);
            a.hasPort = true;
        } else if (!authority.empty()) {
            a.host = {}; // something after the brackets that is no port
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        a.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            a.port = authority.substr(colon + 1);
            a.hasPort = true;
        }
    }
    return a;
}

// The view points into proxyUrl, and maskedProxy computes an offset from that. Without a colon it
// points nowhere, so callers test for empty first.
std::string_view passwordOf(std::string_view proxyUrl)
{
    const Address a = split(proxyUrl);
    const std::size_t colon = a.userInfo.find(':');
    return colon == std::string_view::npos ? std::string_view() : a.userInfo.substr(colon + 1);
}

bool visibleAscii(std::string_view text)
{
    // Bytes above 127 fail whether char is signed or not: they are either negative or greater than
    // "~".
    for (const char c : text)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

std::optional<std::string> firstSet(const Environment& environment, std::initializer_list<const char*> names,
                                    std::string* which)
{
    for (const char* name : names) {
        const std::optional<std::string> value = environment(name);
        // A variable holding only blanks counts as not set, and the next name gets its turn.
        if (value && !trimmed(*value).empty()) {
            *which = name;
            return std::string(trimmed(*value));
        }
    }
    return std::nullopt;
}

} // namespace

ProxySetting parseProxySetting(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return {ProxySetting::Kind::Environment, {}};
    const std::string word = lower(text);
    if (word == "none" || word == "direct")
        return {ProxySetting::Kind::Direct, {}};
    ProxySetting invalid{ProxySetting::Kind::Invalid, {}};
    if (!visibleAscii(text) || text.find("://") == std::string_view::npos)
        return invalid;
    const Address a = split(text);
    if (a.scheme != "http" && a.scheme != "https" && a.scheme != "socks5" && a.scheme != "socks5h")
        return invalid;
    if (a.host.empty() || (!a.rest.empty() && a.rest != "/"))
        return invalid;
    // The colon is allowed for IPv6 hosts, whose brackets split has already taken off.
    for (const char c : a.host)
        if (!(c == '.' || c == '-' || c == '_' || c == ':' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
              (c >= 'A' && c <= 'Z')))
            return invalid;
    if (a.hasPort) {
        // At most five digits, so atol cannot overflow before the range is checked.
        if (a.port.empty() || a.port.size() > 5 || a.port.find_first_not_of("0123456789") != std::string_view::npos)
            return invalid;
        const long port = std::atol(std::string(a.port).c_str());
        if (port < 1 || port > 65535)
            return invalid;
    }
    if (a.hasUserInfo && (a.userInfo.empty() || a.userInfo.front() == ':'))
        return invalid;
    return {ProxySetting::Kind::Proxy, std::string(text)};
}

std::optional<std::string> systemEnvironment(const char* name)
{
    // Copied at once, as later changes to the environment may overwrite what getenv points to.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Walks the comma-separated list and reduces each entry to a bare lower-case name before
// comparing. host comes without a port or brackets, as split gives it; an empty one matches
// nothing, not even "*".
bool noProxyNames(std::string_view list, std::string_view host)
{
    const std::string name = lower(host);
    if (name.empty())
        return false;
    std::size_t start = 0;
    while (start <= list.size()) {
        // Without a further comma the entry runs to the end, and start then passes list.size(),
        // which ends the loop.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string entry = lower(trimmed(list.substr(start, comma - start)));
        start = comma + 1;
        if (entry == "*")
            return true;
        if (!entry.empty() && entry.front() == '[') {
            entry = entry.substr(1, entry.find(']') == std::string::npos ? std::string::npos : entry.find(']') - 1);
        } else if (entry.find(':') == entry.rfind(':') && entry.find(':') != std::string::npos) {
            entry = entry.substr(0, entry.find(':')); // host:port; an IPv6 address has more colons
        }
        while (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (entry.empty())
            continue;
        if (name == entry ||
            (name.size() > entry.size() && name.compare(name.size() - entry.size(), entry.size(), entry) == 0 &&
             name[name.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

// An explicit setting returns before no_proxy is read, so that list only limits proxies from the
// environment. An empty url with invalid unset means a direct connection.
ProxyRoute proxyRoute(const ProxySetting& setting, std::string_view url, const Environment& environment)
{
    ProxyRoute route;
    switch (setting.kind) {
    case ProxySetting::Kind::Invalid:
        route.invalid = true;
        route.from = "the Proxy setting or --proxy, which is no proxy address";
        return route;
    case ProxySetting::Kind::Direct:
        route.from = "the Proxy setting or --proxy: none";
        return route;
    case ProxySetting::Kind::Proxy:
        route.url = setting.url;
        route.from = "the Proxy setting or --proxy";
        return route;
    case ProxySetting::Kind::Environment:
        break;
    }
    const Address target = split(url);
    std::string which;
    std::optional<std::string> proxy;
    if (target.scheme == "http")
        proxy = firstSet(environment, {"http_proxy"}, &which);
    else if (target.scheme == "https")
        proxy = firstSet(environment, {"https_proxy", "HTTPS_PROXY"}, &which);
    // Reached also for a scheme that is neither http nor https, or when the scheme's own variable
    // is blank.
    if (!proxy)
        proxy = firstSet(environment, {"all_proxy", "ALL_PROXY"}, &which);
    if (!proxy) {
        route.from = "no Proxy setting and no proxy in the environment";
        return route;
    }
    std::string listName;
    const std::string noProxy = firstSet(environment, {"no_proxy", "NO_PROXY"}, &listName).value_or("");
    if (noProxyNames(noProxy, target.host)) {
        route.from = "the environment variable " + listName + ", which names " + std::string(target.host);
        return route;
    }
    route.url = *proxy;
    route.from = "the environment variable " + which;
    // Passed on because the check above covered only this address, and a redirect may lead to a
    // host the list names.
    route.noProxy = noProxy;
    return route;
}

std::string proxyPassword(std::string_view proxyUrl)
{
    return std::string(passwordOf(proxyUrl));
}

std::optional<std::string> withProxyPassword(std::string_view proxyUrl, std::string_view password)
{
    const Address a = split(proxyUrl);
    if (!a.hasUserInfo)
        return password.empty() ? std::optional<std::string>(proxyUrl) : std::nullopt;
    // The user info ends at the authority's last "@"; the password follows its first ":".
    const std::size_t infoAt = a.userInfo.data() - proxyUrl.data();
    const std::size_t colon = a.userInfo.find(':');
    const std::string_view user = a.userInfo.substr(0, colon);
    std::string out(proxyUrl.substr(0, infoAt));
    out += user;
    if (!password.empty())
        out += ':' + std::string(password);
    out += proxyUrl.substr(infoAt + a.userInfo.size());
    return out;
}

std::string maskedProxy(std::string_view proxyUrl)
{
    const std::string_view password = passwordOf(proxyUrl);
    // An address without a password is shown unchanged, so no "***" suggests there is one.
    if (password.empty())
        return std::string(proxyUrl);
    // The password ends the user info, which ends at the authority's last "@".
    const std::size_t at = password.data() - proxyUrl.data();
    return std::string(proxyUrl.substr(0, at)) + "***" + std::string(proxyUrl.substr(at + password.size()));
}

std::string withoutProxyPassword(std::string text, std::string_view proxyUrl)
{
    const std::string_view password = passwordOf(proxyUrl);
    // An empty search text would match at every position.
    if (password.empty())
        return text;
    // A password "p%40s" is also sought as "p@s". Stepping 3 past each match skips the inserted
    // "***"; otherwise a password "*" would be found in it again without end.
    for (const std::string& form : {std::string(password), percentDecoded(password)})
        for (std::size_t at = 0; !form.empty() && (at = text.find(form, at)) != std::string::npos; at += 3)
            text.replace(at, form.size(), "***");
    return text;
}

} // namespace pelmora
