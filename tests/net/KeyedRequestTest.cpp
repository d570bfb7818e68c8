// Tiingo's and EODHD's requests as they go on the wire, and the stand-in's answers to
// them (a refused key, a quota used up, an unknown ticker, a redirect), through the
// libcurl client and the fetch loop.
#include "CurlHttpClient.h"
#include "EodhdConversion.h"
#include "EodhdSource.h"
#include "FetchLoop.h"
#include "ListRunHost.h"
#include "SourceTable.h"
#include "StandinServer.h"
#include "TiingoConversion.h"
#include "TiingoSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

const std::string secret = "Zq81-keyed-Secret";

class KeyedRequests : public ::testing::Test {
protected:
    KeyedRequests() : server(standin::StandinServer::Options{})
    {
        server.start();
        std::random_device random;
        temp = fs::temp_directory_path() / ("pelmora-keyed-net-" + std::to_string(random()));
        fs::create_directories(temp);
        settings.tempDir = (temp / "").string();
        settings.today = {2026, 12, 15};
        settings.pickerDate = {2026, 11, 30};
    }
    ~KeyedRequests() override { fs::remove_all(temp); }

    ServiceAddresses addresses(const std::string& key = secret) const
    {
        ServiceAddresses services = defaultServiceAddresses();
        services.replaceAll(server.baseUrl());
        services.setSetting("TiingoKey", key);
        services.setSetting("EodhdKey", key);
        services.setSetting("TiingoBusyPause", "1");
        services.setSetting("EodhdBusyPause", "1");
        return services;
    }
    void fetch(const FetchSource& source, ListRunHost& host)
    {
        const ClientFactory clients = [](const ClientSettings& client) {
            CurlHttpClient::Options options;
            options.followRedirects = client.followRedirects;
            options.stop = client.stop;
            return std::make_unique<CurlHttpClient>(options);
        };
        fetchLoop(source, host, clients, settings, update, convert);
    }
    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;
        for (const auto& request : server.requests())
            lines.push_back(request.lines.at(0));
        return lines;
    }

    standin::StandinServer server;
    fs::path temp;
    FetchSettings settings;
    WorkList update, convert;
};

} // namespace

TEST_F(KeyedRequests, TiingoOnTheWireAndItsAnswerConverted)
{
    ListRunHost host({"aapl"});
    fetch(TiingoSource(addresses()), host);
    ASSERT_EQ(host.states[0], EntryState::Grayed);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].lines,
              (std::vector<std::string>{"GET /tiingo/daily/AAPL/prices?startDate=2026-10-31&endDate=2026-12-15"
                                        "&format=json&resampleFreq=daily HTTP/1.1",
                                        "Host: 127.0.0.1:" + std::to_string(server.port()), "Accept: application/json",
                                        "User-Agent: Pelmora", "Authorization: Token " + secret}));

    // The answer is one the conversion reads: the stand-in's last day, 15 December, first.
    ConversionContext context;
    context.tempDir = settings.tempDir;
    fs::create_directories(temp / "save");
    context.saveToDir = (temp / "save").string();
    ASSERT_TRUE(convertTiingo(convert.items[0], context));
    std::ifstream saved(temp / "save" / "aapl.csv", std::ios::binary);
    std::string header, first;
    std::getline(saved, header);
    std::getline(saved, first);
    EXPECT_EQ(header, "Date,Open,High,Low,Close,Volume\r");
    EXPECT_EQ(first.rfind("12/15/2026,", 0), 0u) << first;
}

TEST_F(KeyedRequests, EodhdOnTheWireAndItsAnswerConverted)
{
    ListRunHost host({"bhp.au"});
    fetch(EodhdSource(addresses()), host);
    ASSERT_EQ(host.states[0], EntryState::Grayed);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0].lines,
        (std::vector<std::string>{
            "GET /api/eod/BHP.AU?from=2026-10-31&to=2026-12-15&period=d&fmt=json&api_token=" + secret + " HTTP/1.1",
            "Host: 127.0.0.1:" + std::to_string(server.port()), "Accept: application/json", "User-Agent: Pelmora"}));
    ConversionContext context;
    fs::create_directories(temp / "save");
    context.saveToDir = (temp / "save").string();
    context.tempDir = settings.tempDir;
    context.saveAdjClose = true;
    ASSERT_TRUE(convertEodhd(convert.items[0], context));
    EXPECT_TRUE(fs::exists(temp / "save" / "bhp.au.csv"));
}

TEST_F(KeyedRequests, TheServicesErrorAnswersAsTheRunMeetsThem)
{
    struct Case {
        const char* name;
        bool tiingo;
        std::string key;
        std::vector<std::string> list;
        std::vector<EntryState> states;
        std::string stop; // the start of what ended the run; empty: it went on
        std::size_t requests;
    };
    using S = EntryState;
    const Case cases[] = {
        {"Tiingo, a refused key",
         true,
         "refused-" + secret,
         {"IBM", "MSFT"},
         {S::Unchecked, S::Unchecked},
         "Tiingo refused the key (HTTP/1.1 401 Unauthorized)",
         1},
        {"Tiingo, a forbidden key",
         true,
         "forbidden-" + secret,
         {"IBM", "MSFT"},
         {S::Unchecked, S::Unchecked},
         "Tiingo refused the key (HTTP/1.1 403 Forbidden)",
         1},
        {"EODHD, a refused key",
         false,
         "refused-" + secret,
         {"IBM.US", "MSFT.US"},
         {S::Unchecked, S::Unchecked},
         "EODHD refused the key (HTTP/1.1 401 Unauthorized)",
         1},
        // Told to wait five times, Tiingo's 429 is taken for an allowance used up.
        {"Tiingo, the allowance used up",
         true,
         secret,
         {"IBM", "QUOTA", "MSFT"},
         {S::Grayed, S::Unchecked, S::Unchecked},
         "Tiingo allows the key no more requests (HTTP/1.1 429 Too Many Requests)",
         1 + 5},
        {"EODHD, the day's quota used up",
         false,
         secret,
         {"IBM.US", "QUOTA.US", "MSFT.US"},
         {S::Grayed, S::Unchecked, S::Unchecked},
         "EODHD allows the key no more requests (HTTP/1.1 402 Payment Required)",
         2},
        // An unknown ticker is that ticker's failure alone; a redirect is not followed
        // (the key goes nowhere else), as any other status.
        {"Tiingo, unknown and moved",
         true,
         secret,
         {"DELISTED", "MOVED", "IBM"},
         {S::Unchecked, S::Unchecked, S::Grayed},
         "",
         3},
        {"EODHD, unknown and moved",
         false,
         secret,
         {"DELISTED.US", "MOVED", "IBM.US"},
         {S::Unchecked, S::Unchecked, S::Grayed},
         "",
         3},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        ListRunHost host(c.list);
        if (c.tiingo)
            fetch(TiingoSource(addresses(c.key)), host);
        else
            fetch(EodhdSource(addresses(c.key)), host);
        EXPECT_EQ(host.states, c.states) << c.name;
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
        EXPECT_TRUE(host.questions.empty()) << c.name;
        if (c.stop.empty()) {
            EXPECT_TRUE(host.stops.empty()) << c.name;
        } else {
            ASSERT_EQ(host.stops.size(), 1u) << c.name;
            EXPECT_EQ(host.stops[0].rfind(c.stop, 0), 0u) << host.stops[0];
            EXPECT_EQ(host.stops[0].find(secret), std::string::npos) << host.stops[0];
        }
        // The unknown ticker leaves nothing; the moved one an empty download.
        for (const auto& entry : fs::directory_iterator(temp))
            EXPECT_EQ(entry.path().filename().string().find("DELISTED"), std::string::npos) << c.name;
        fs::remove_all(temp);
        fs::create_directories(temp);
    }
}
