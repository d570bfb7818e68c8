// The chart service's requests as they go on the wire, and its answers, against the
// stand-in.
#include "CurlHttpClient.h"
#include "StandinServer.h"
#include "YahooChartConversion.h"
#include "YahooChartSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

class ChartRequests : public ::testing::Test {
protected:
    ChartRequests() : server(standin::StandinServer::Options{}), chart(addresses())
    {
        std::random_device random;
        temp = fs::temp_directory_path() / ("pelmora-chart-net-" + std::to_string(random()));
        fs::create_directories(temp);
    }
    ~ChartRequests() override { fs::remove_all(temp); }

    ServiceAddresses addresses()
    {
        server.start();
        ServiceAddresses services;
        for (const Endpoint& endpoint : YahooChartSource::Endpoints)
            services.set(endpoint.key, endpoint.defaultAddress);
        for (const ServiceSetting& setting : YahooChartSource::Settings)
            services.setSetting(setting.key, setting.defaultValue);
        services.replaceAll(server.baseUrl());
        return services;
    }
    std::unique_ptr<CurlHttpClient> client()
    {
        CurlHttpClient::Options options;
        options.followRedirects = chart.followRedirects();
        return std::make_unique<CurlHttpClient>(options);
    }
    // The history of an entry saved as a download, as the fetch loop saves it.
    std::string download(HttpClient& c, const std::string& entry, const DateRange& range)
    {
        const std::string path = (temp / (chart.fileSymbol(entry, false) + ".csv")).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        try {
            chart.requestHistory(c, entry, range, file);
        } catch (...) {
            std::fclose(file);
            throw;
        }
        std::fclose(file);
        return path;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    standin::StandinServer server;
    YahooChartSource chart;
    fs::path temp;
};

} // namespace

TEST_F(ChartRequests, TheNameAndTheHistoryRequestCarryExactlyTheirFields)
{
    auto c = client();
    EXPECT_EQ(chart.lookupName(*c, "ibm"), "International Business Machines Corp");
    const std::string path = download(*c, "^gspc", {{2026, 11, 15}, {2026, 12, 15}});
    EXPECT_NE(read(path).find("\"exchangeTimezoneName\":\"America/New_York\""), std::string::npos);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    const std::string agent = std::string("User-Agent: ") + YahooChartSource::Settings[0].defaultValue;
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    // A browser page's script asking the service: its whole header set, in its order.
    const std::vector<std::string> browser = {agent,
                                              "Accept: */*",
                                              "Accept-Language: en-US,en;q=0.5",
                                              "Accept-Encoding: gzip, deflate, br, zstd",
                                              "Referer: " + origin + "/",
                                              "Origin: " + origin,
                                              "Connection: keep-alive",
                                              "Sec-Fetch-Dest: empty",
                                              "Sec-Fetch-Mode: cors",
                                              "Sec-Fetch-Site: same-site",
                                              "Priority: u=4"};
    std::vector<std::string> first = {"GET /v8/finance/chart/IBM?range=1d&interval=1d&includePrePost=false HTTP/1.1",
                                      host};
    first.insert(first.end(), browser.begin(), browser.end());
    EXPECT_EQ(requests[0].lines, first);
    // The symbol goes %XX-encoded, the service's cookie comes back.
    std::vector<std::string> second = {"GET /v8/finance/chart/%5EGSPC?period1=1794700800&period2=1797379200"
                                       "&interval=1d&events=div%7Csplit&includePrePost=false HTTP/1.1",
                                       host, "Cookie: A3=standin"};
    second.insert(second.end(), browser.begin(), browser.end());
    EXPECT_EQ(requests[1].lines, second);
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(ChartRequests, ToldToWaitItIsToldHowLong)
{
    auto c = client();
    const std::string url = chart.nameUrl("TOOMANY");
    try {
        c->getText(url);
        FAIL() << "no 429";
    } catch (const HttpStatusError& error) {
        EXPECT_STREQ(error.what(), "HTTP/1.1 429 Too Many Requests");
        EXPECT_EQ(error.statusCode(), 429);
        EXPECT_EQ(error.retryAfter(), std::chrono::seconds(1));
    }
    // Asked again, it answers; an answer without Retry-After carries none.
    EXPECT_EQ(YahooChartSource::cutName(c->getText(url)), "TOOMANY Holdings, Incorporated");
    try {
        c->getText(chart.nameUrl("FAIL500"));
        FAIL() << "no 500";
    } catch (const HttpStatusError& error) {
        EXPECT_FALSE(error.retryAfter());
    }
}

TEST_F(ChartRequests, UnknownSymbolsAndRangesWithoutDays)
{
    auto c = client();
    // Not found: the not-found status line the fetch loop knows, nothing in the file.
    try {
        download(*c, "DELISTED", {{2026, 11, 15}, {2026, 12, 15}});
        FAIL() << "no 404";
    } catch (const HttpStatusError& error) {
        EXPECT_STREQ(error.what(), "HTTP/1.1 404 Not Found");
    }
    EXPECT_EQ(fs::file_size(temp / "DELISTED.csv"), 0u);

    ConversionContext context;
    context.saveToDir = temp.string();
    context.tempDir = temp.string() + "/";
    // A range of a weekend, and a ticker that never trades, come without days.
    for (const char* entry : {"IBM", "NOTRADES"}) {
        const std::string path = download(*c, entry, {{2026, 12, 12}, {2026, 12, 13}});
        EXPECT_EQ(read(path).find("\"timestamp\""), std::string::npos) << entry;
        EXPECT_FALSE(convertYahooChart(path, context)) << entry;
    }
}

TEST_F(ChartRequests, EveryExchangesDaysComeOutAsItsOwnTradingDays)
{
    // The stand-in keeps its exchanges' summer times by rules of its own; the program
    // reads the days through the time zone database. Both must agree on every day of a
    // year for markets that open at, before and after midnight UTC.
    auto c = client();
    ConversionContext context;
    context.saveToDir = (temp / "save").string();
    fs::create_directories(context.saveToDir);
    context.tempDir = temp.string() + "/";
    context.regional.shortDatePattern = "yyyy-MM-dd";
    context.regional.dateSeparator = '-';
    const DateRange year{{2025, 12, 1}, {2026, 11, 30}};
    using namespace std::chrono;
    for (const char* entry : {"IBM", "BP.L", "VOW.DE", "7203.T", "^AXJO", "EURUSD=X", "BTC-USD"}) {
        const bool everyDay = std::string(entry) == "BTC-USD";
        const bool holidays = !everyDay && std::string(entry) != "EURUSD=X";
        std::set<std::string> expected;
        // The first and last day depend on when each market opens in UTC: the days
        // between them are compared.
        for (sys_days day{2025y / December / 2}; day < sys_days{2026y / November / 30}; day += days{1}) {
            const year_month_day date{day};
            const weekday wd{day};
            if (!everyDay && (wd == Saturday || wd == Sunday))
                continue;
            if (holidays &&
                ((date.month() == January && date.day() == 1d) || (date.month() == December && date.day() == 25d)))
                continue;
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                          unsigned(date.day()));
            expected.insert(text);
        }
        const std::string path = download(*c, entry, year);
        ASSERT_TRUE(convertYahooChart(path, context)) << entry;
        std::istringstream saved(read(context.saveToDir + "/" + fs::path(path).filename().string()));
        std::set<std::string> got;
        std::string line;
        std::getline(saved, line); // the header
        while (std::getline(saved, line)) {
            const std::string day = line.substr(0, 10);
            if (day > "2025-12-01" && day < "2026-11-30")
                got.insert(day);
        }
        EXPECT_EQ(got, expected) << entry;
    }
}
