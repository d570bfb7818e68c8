// Proxies: which one a request takes, runs through an HTTP and a SOCKS5 proxy of the
// tests' own, and the connection check's report; a proxy's password is never told.
#include "ConnectionCheck.h"
#include "CurlHttpClient.h"
#include "ProxySetting.h"
#include "SourceTable.h"
#include "StandinServer.h"
#include "TestProxy.h"
#include "YahooChartSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

// The password as written in the address, and as it is.
const std::string Password = "pa%40ss:w0rd";
const std::string PlainPassword = "pa@ss:w0rd";

Environment environmentOf(std::map<std::string, std::string> variables)
{
    return [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

bool holdsPassword(const std::string& text)
{
    return text.find(Password) != std::string::npos || text.find(PlainPassword) != std::string::npos ||
           text.find("w0rd") != std::string::npos;
}

class Proxies : public ::testing::Test {
protected:
    Proxies()
    {
        server.start();
        std::random_device random;
        temp = fs::temp_directory_path() / ("pelmora-proxy-" + std::to_string(random()));
        fs::create_directories(temp);
    }
    ~Proxies() override { fs::remove_all(temp); }

    ServiceAddresses addresses(const std::string& proxy) const
    {
        ServiceAddresses services = defaultServiceAddresses();
        services.replaceAll(server.baseUrl());
        services.setSetting("Proxy", proxy);
        return services;
    }
    // A Yahoo Chart history through the client made with proxy; throws what it throws.
    std::string history(const std::string& proxy)
    {
        CurlHttpClient::Options options;
        options.followRedirects = true;
        options.proxy = proxy;
        CurlHttpClient client(options);
        const YahooChartSource chart(addresses(proxy));
        const fs::path path = temp / "IBM.csv";
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        try {
            chart.requestHistory(client, "IBM", {{2026, 11, 1}, {2026, 12, 1}}, file);
        } catch (...) {
            std::fclose(file);
            throw;
        }
        std::fclose(file);
        return std::to_string(fs::file_size(path));
    }
    // The connection check's report.
    std::vector<std::string> check(const std::string& proxy, const std::string& serviceAddress, bool& arrived)
    {
        ServiceAddresses services = addresses(proxy);
        services.replaceAll(serviceAddress);
        CheckRequest request;
        request.ticker = "IBM";
        request.fetch.today = {2026, 12, 15};
        request.fetch.pickerDate = {2026, 11, 15};
        request.fetch.tempDir = temp.string() + "/";
        request.wait = [](std::chrono::milliseconds) { return true; };
        std::vector<std::string> lines;
        arrived = checkConnection(*sourceAt(4), services, curlClientFactory({}), request,
                                  [&](const std::string& line) { lines.push_back(line); });
        return lines;
    }
    std::string proxyAddress(const char* scheme, int port) const
    {
        return std::string(scheme) + "://bob:" + Password + "@127.0.0.1:" + std::to_string(port);
    }

    standin::StandinServer server{standin::StandinServer::Options{}};
    fs::path temp;
};

} // namespace

TEST(ProxyRoute, TheSettingElseTheEnvironmentAsCurlReadsIt)
{
    struct Case {
        const char* setting;
        std::map<std::string, std::string> environment;
        const char* url;
        const char* proxy; // empty: directly
    };
    const Case cases[] = {
        {"", {}, "https://q.example", ""},
        {"", {{"https_proxy", "http://p:3128"}}, "https://q.example", "http://p:3128"},
        {"", {{"HTTPS_PROXY", "http://P:3128"}}, "https://q.example", "http://P:3128"},
        {"", {{"https_proxy", "http://p:3128"}}, "http://q.example", ""},
        {"", {{"http_proxy", "http://p:8080"}}, "http://q.example", "http://p:8080"},
        // A web server may set HTTP_PROXY from a request's field: never read.
        {"", {{"HTTP_PROXY", "http://evil:80"}}, "http://q.example", ""},
        {"", {{"ALL_PROXY", "socks5h://s:1080"}}, "https://q.example", "socks5h://s:1080"},
        {"",
         {{"all_proxy", "socks5://s:1080"}, {"https_proxy", "http://p:3128"}},
         "https://q.example",
         "http://p:3128"},
        {"", {{"ALL_PROXY", "socks5h://s:1080"}, {"NO_PROXY", "example"}}, "https://q.example", ""},
        {"", {{"ALL_PROXY", "socks5h://s:1080"}, {"no_proxy", ".other.com, q.example:443"}}, "https://q.example", ""},
        {"", {{"ALL_PROXY", "socks5h://s:1080"}, {"no_proxy", "*"}}, "https://q.example", ""},
        {"", {{"ALL_PROXY", "socks5h://s:1080"}, {"no_proxy", "xample"}}, "https://q.example", "socks5h://s:1080"},
        // The setting overrides the environment; "none" goes directly.
        {"http://mine:8080", {{"https_proxy", "http://p:3128"}}, "https://q.example", "http://mine:8080"},
        {"none", {{"https_proxy", "http://p:3128"}}, "https://q.example", ""},
        {" DIRECT ", {{"ALL_PROXY", "socks5h://s:1080"}}, "https://q.example", ""},
    };
    for (const Case& c : cases) {
        const ProxyRoute route = proxyRoute(parseProxySetting(c.setting), c.url, environmentOf(c.environment));
        EXPECT_EQ(route.url, c.proxy) << c.setting << " " << c.url << " " << route.from;
        EXPECT_FALSE(route.invalid);
    }
}

TEST(ProxyRoute, WhatTheSettingTakesAndHowItIsShown)
{
    struct Case {
        const char* text;
        ProxySetting::Kind kind;
    };
    using K = ProxySetting::Kind;
    const Case cases[] = {
        {"", K::Environment},
        {"none", K::Direct},
        {"http://proxy.corp:3128", K::Proxy},
        {"https://u:p@proxy.corp", K::Proxy},
        {"socks5://[::1]:1080/", K::Proxy},
        {"socks5h://u@s:1080", K::Proxy},
        {"ftp://proxy.corp", K::Invalid},
        {"proxy.corp:3128", K::Invalid},
        {"http://proxy.corp:0", K::Invalid},
        {"http://proxy.corp:65536", K::Invalid},
        {"http://proxy.corp/path", K::Invalid},
        {"http://:p@proxy.corp", K::Invalid},
        {"http://proxy corp", K::Invalid},
        {"http://proxy.corp\r\nX: 1", K::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseProxySetting(c.text).kind, c.kind) << c.text;
    EXPECT_EQ(maskedProxy("http://bob:" + Password + "@p:1"), "http://bob:***@p:1");
    EXPECT_EQ(maskedProxy("http://bob@p:1"), "http://bob@p:1");
    EXPECT_EQ(withoutProxyPassword("said " + PlainPassword + " and " + Password, "http://bob:" + Password + "@p:1"),
              "said *** and ***");

    // The settings dialog keeps the password apart from the address and puts it back.
    EXPECT_EQ(proxyPassword("http://bob:" + Password + "@p:1"), Password);
    EXPECT_EQ(proxyPassword("http://bob@p:1"), "");
    EXPECT_EQ(proxyPassword("http://p:1"), "");
    struct Joined {
        std::string address, password;
        std::optional<std::string> joined;
    };
    for (const Joined& c :
         {Joined{"http://bob:old@p:1", "", "http://bob@p:1"},
          Joined{"http://bob:old@p:1/", "n%40w", "http://bob:n%40w@p:1/"},
          Joined{"socks5h://bob@[::1]:1080", "pw", "socks5h://bob:pw@[::1]:1080"},
          Joined{"http://p:1", "", "http://p:1"}, Joined{"http://p:1", "pw", std::nullopt}, Joined{"", "", ""}})
        EXPECT_EQ(withProxyPassword(c.address, c.password), c.joined) << c.address << " " << c.password;
}

TEST_F(Proxies, ARunGoesThroughAnHttpOrASocks5ProxyWithItsLogin)
{
    const std::string service = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        TestProxy::Kind kind;
        const char* scheme;
        const char* target; // as the proxy was asked
    };
    for (const Case& c :
         {Case{TestProxy::Kind::Http, "http", "127.0.0.1"}, Case{TestProxy::Kind::Socks5, "socks5", "127.0.0.1"},
          // The proxy looks the name up.
          Case{TestProxy::Kind::Socks5, "socks5h", "localhost"}}) {
        TestProxy proxy(c.kind, "bob", PlainPassword);
        proxy.start();
        server.clearRequests();
        std::string address = proxyAddress(c.scheme, proxy.port());
        if (std::string(c.target) == "localhost") {
            // Asked by name, so the proxy looks it up.
            CurlHttpClient::Options options;
            options.proxy = address;
            CurlHttpClient client(options);
            EXPECT_FALSE(client
                             .getText("http://localhost:" + std::to_string(server.port()) +
                                      "/v8/finance/chart/IBM?range=1d&interval=1d")
                             .empty());
        } else {
            EXPECT_NE(history(address), "0") << c.scheme;
        }
        EXPECT_EQ(proxy.targets(),
                  std::vector<std::string>{std::string(c.target) + ":" + std::to_string(server.port())})
            << c.scheme;
        EXPECT_EQ(server.requests().size(), 1u) << c.scheme;
        EXPECT_EQ(proxy.refusals(), 0) << c.scheme;
    }
}

TEST_F(Proxies, AWrongLoginIsRefusedAndThePasswordToldNowhere)
{
    for (const TestProxy::Kind kind : {TestProxy::Kind::Http, TestProxy::Kind::Socks5}) {
        TestProxy proxy(kind, "bob", "other");
        proxy.start();
        const std::string address = proxyAddress(kind == TestProxy::Kind::Http ? "http" : "socks5", proxy.port());
        std::string failure;
        try {
            history(address);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_FALSE(failure.empty());
        EXPECT_FALSE(holdsPassword(failure)) << failure;
        EXPECT_EQ(proxy.refusals(), 1);
        EXPECT_TRUE(proxy.targets().empty());

        bool arrived = true;
        const std::vector<std::string> report = check(address, server.baseUrl(), arrived);
        EXPECT_FALSE(arrived);
        for (const std::string& line : report)
            EXPECT_FALSE(holdsPassword(line)) << line;
    }
}

TEST_F(Proxies, TheEnvironmentsProxyUnlessTheSettingSaysNone)
{
    TestProxy proxy(TestProxy::Kind::Http);
    proxy.start();
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    EXPECT_NE(history(""), "0");
    EXPECT_EQ(proxy.targets().size(), 1u);
    EXPECT_NE(history("none"), "0");
    EXPECT_EQ(proxy.targets().size(), 1u);
    ::setenv("no_proxy", "127.0.0.1", 1);
    EXPECT_NE(history(""), "0");
    EXPECT_EQ(proxy.targets().size(), 1u);
    ::unsetenv("no_proxy");
    ::unsetenv("http_proxy");
}

TEST_F(Proxies, TheCheckTellsEachStepOfAGoodRunThroughAProxy)
{
    TestProxy proxy(TestProxy::Kind::Http, "bob", PlainPassword);
    proxy.start();
    bool arrived = false;
    const std::vector<std::string> report = check(proxyAddress("http", proxy.port()), server.baseUrl(), arrived);
    EXPECT_TRUE(arrived);
    std::string text;
    for (const std::string& line : report) {
        EXPECT_FALSE(holdsPassword(line)) << line;
        text += line + "\n";
    }
    const std::string port = std::to_string(proxy.port());
    EXPECT_NE(text.find("Request 1: GET " + server.baseUrl() + "/v8/finance/chart/IBM\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Connect: 127.0.0.1 port " + port + " in "), std::string::npos) << text;
    EXPECT_NE(text.find(", through the proxy http://bob:***@127.0.0.1:" + port + " (the Proxy setting or --proxy)."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  TLS: none (a plain http address).\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  HTTP: HTTP/1.1 200 OK"), std::string::npos) << text;
    EXPECT_NE(text.find("Answer: JSON, "), std::string::npos) << text;
    EXPECT_NE(text.find(" days of history (2026-10-16 to 2026-12-15).\n"), std::string::npos) << text;
    EXPECT_EQ(report.back(), "Result: a history arrived; Yahoo Chart answers this computer.");
}

TEST_F(Proxies, TheCheckTellsWhereARefusedConnectionFailed)
{
    bool arrived = true;
    const std::vector<std::string> report = check("none", "http://127.0.0.1:1", arrived);
    EXPECT_FALSE(arrived);
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[1], "Request 1: GET http://127.0.0.1:1/v8/finance/chart/IBM");
    EXPECT_EQ(report[2].rfind("  Connect: 127.0.0.1 could not be reached: ", 0), 0u) << report[2];
    EXPECT_NE(report[2].find("Couldn't connect to server"), std::string::npos) << report[2];
    EXPECT_EQ(report.back(), "Result: no history arrived.");
}
