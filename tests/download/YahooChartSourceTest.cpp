/*
 * Checks the Yahoo chart source in two ways: its parsing, request building and settings are called
 * directly with tables of inputs and results, and whole fetches run against a scripted client. A
 * fetch test may first put busy or failing answers into the script, then runs a ListRunHost
 * through the source and reads back the recorded requests in their order, with the entry states
 * and questions of the host. Conversion takes no part in these fetches, so an entry that was
 * fetched ends Grayed and not Checked.
 */
#include "FetchFixture.h"
#include "ListRunHost.h"
#include "FetchLoop.h"
#include "SourceTable.h"
#include "YahooChartSource.h"
#include "PercentEncoding.h"

#include "ScriptedClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <random>

using namespace pelmora;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// Has no slash at its end, since the paths appended to it begin with one.
const std::string site = "http://127.0.0.1:8642";

// Puts all services at one address and then lays the given settings over the defaults. Replacing
// addresses leaves settings alone, so a test differs from the defaults just by the pairs it names.
YahooChartSource chartAt(const std::string& address,
                         const std::vector<std::pair<const char*, const char*>>& settings = {})
{
    ServiceAddresses addresses = defaultServiceAddresses();
    addresses.replaceAll(address);
    for (const auto& [key, value] : settings)
        addresses.setSetting(key, value);
    return YahooChartSource(addresses);
}

class ChartFetch : public FetchFixture {
protected:
    ChartFetch() : FetchFixture("chart", {2026, 12, 15}, {2025, 12, 15}) {}

    void run(ListRunHost& host, const YahooChartSource& source) { fetch(source, host); }
};

} // namespace

TEST(YahooChartSource, ItsRowInTheSourceTable)
{
    // The row is found by its position in the table, so moving the rows breaks this test. The
    // pointer is asserted because the lines below read through it.
    const SourceRow* row = sourceAt(4);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "Yahoo Chart");
    EXPECT_STREQ(row->tickerFile, "YAHOOCHARTtickers.txt");
    EXPECT_STREQ(row->dataDirSetting, "YahooChartDataDir");
    EXPECT_STREQ(row->updateFilePattern, "Update from YAHOO_Chart %1.txt");
    EXPECT_TRUE(row->offersAdjClose);
    EXPECT_FALSE(row->weeklyForLongRanges);
    // The Yahoo defaults to begin with.
    ASSERT_EQ(row->defaultTickers.size(), sourceAt(0)->defaultTickers.size());
    // The sizes were asserted equal first, so one index is valid in both lists. The comparison is
    // of the text, not of the pointers.
    for (std::size_t i = 0; i < row->defaultTickers.size(); ++i)
        EXPECT_STREQ(row->defaultTickers[i], sourceAt(0)->defaultTickers[i]);
    ASSERT_NE(row->makeFetch, nullptr);
    ASSERT_NE(row->convert, nullptr);

    // Its address and settings have defaults; PELMORA_SERVICES moves only the address.
    ServiceAddresses addresses = defaultServiceAddresses();
    EXPECT_EQ(addresses.of("YahooChart"), "https://query1.finance.yahoo.com");
    EXPECT_EQ(addresses.setting("YahooChartRequestInterval"), "500");
    addresses.replaceAll(site);
    EXPECT_EQ(addresses.of("YahooChart"), site);
    EXPECT_EQ(addresses.setting("YahooChartBusyPause"), "4000");
    EXPECT_NE(addresses.setting("YahooChartUserAgent").find("Mozilla/5.0"), std::string::npos);
}

TEST(YahooChartSource, SymbolsDatesAndRequests)
{
    const YahooChartSource chart = chartAt(site);
    struct Case {
        const char* entry;
        const char* inUrl;
        const char* inFileName;
    };
    // The URL gets the symbol trimmed and in upper case, while the file name is trimmed but keeps
    // its case. A colon is encoded for the URL but becomes "-" in the file name. The last row
    // holds single Latin-1 bytes: \xC9 must come out as %C9, not as the two bytes UTF-8 would
    // give.
    const Case cases[] = {
        {" ^gspc ", "%5EGSPC", "^gspc"}, {"EURUSD=X", "EURUSD%3DX", "EURUSD=X"},
        {"brk-b", "BRK-B", "brk-b"},     {"bp.l", "BP.L", "bp.l"}, // the exchange stays in the file's name
        {"a:b", "A%3AB", "a-b"},         {"SOCI\xC9T\xC9", "SOCI%C9T%C9", "SOCI\xC9T\xC9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEncoded(YahooChartSource::urlSymbol(c.entry)), c.inUrl) << c.entry;
        EXPECT_EQ(chart.fileSymbol(c.entry, true), c.inFileName) << c.entry;
    }
    // From the first day's midnight UTC to the midnight after the last day.
    EXPECT_EQ(YahooChartSource::unixSeconds({1970, 1, 1}), 0);
    EXPECT_EQ(YahooChartSource::unixSeconds({2020, 1, 1}), 1577836800);
    // The last day is included by ending at the next midnight: 2020-01-02 gives period2
    // 1578009600, which is 1577836800 for January 1 plus two days of 86400 seconds. Period1 is one
    // day before January 1, 1577750400.
    EXPECT_EQ(chart.historyUrl("^GSPC", {{2019, 12, 31}, {2020, 1, 2}}),
              site + "/v8/finance/chart/%5EGSPC?period1=1577750400&period2=1578009600&interval=1d"
                     "&events=div%7Csplit&includePrePost=false");
    EXPECT_EQ(chart.nameUrl("BP.L"), site + "/v8/finance/chart/BP.L?range=1d&interval=1d&includePrePost=false");
}

TEST(YahooChartSource, TheNameIsTheLongNameElseTheShortName)
{
    struct Case {
        const char* answer;
        const char* name;
    };
    // An empty longName counts as missing and lets shortName through. A null or a number is no
    // name either, and an answer of the wrong shape, or one that is not JSON at all, gives an
    // empty name instead of an error.
    const Case cases[] = {
        {R"({"chart":{"result":[{"meta":{"longName":"Apple Inc.","shortName":"Apple"}}],"error":null}})", "Apple Inc."},
        {R"({"chart":{"result":[{"meta":{"shortName":"OCADO GROUP PLC ORD 2P"}}],"error":null}})",
         "OCADO GROUP PLC ORD 2P"},
        {R"({"chart":{"result":[{"meta":{"longName":"","shortName":"Short"}}]}})", "Short"},
        {R"({"chart":{"result":[{"meta":{"longName":null,"shortName":7}}]}})", ""},
        {R"({"chart":{"result":[{"meta":{}}]}})", ""},
        {R"({"chart":{"result":null,"error":{"code":"Not Found"}}})", ""},
        {R"({"chart":{"result":[{"meta":[]}]}})", ""},
        {"<html>", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YahooChartSource::cutName(c.answer), c.name) << c.answer;
}

TEST(YahooChartSource, PacingFromItsSettings)
{
    struct Case {
        const char* interval;
        const char* pause;
        milliseconds minInterval;
        milliseconds busyPause;
    };
    // Both ends of the range count as valid: 0 means no wait and 60000 is the longest. One more
    // than that, a sign, a fraction, a leading blank and an empty text all fall back to 500 and
    // 4000.
    const Case cases[] = {
        {"500", "4000", 500ms, 4000ms},
        {"0", "20", 0ms, 20ms},
        {"60000", "0", 60000ms, 0ms},
        // Not a whole number of milliseconds up to a minute: the default.
        {"-1", "x", 500ms, 4000ms},
        {"60001", "12.5", 500ms, 4000ms},
        {"", " 100", 500ms, 4000ms},
    };
    for (const Case& c : cases) {
        const RequestPacing pacing =
            chartAt(site, {{"YahooChartRequestInterval", c.interval}, {"YahooChartBusyPause", c.pause}}).pacing();
        EXPECT_EQ(pacing.minInterval, c.minInterval) << c.interval;
        EXPECT_EQ(pacing.busyPause, c.busyPause) << c.pause;
    }
}

TEST_F(ChartFetch, ARequestTheServiceKeepsRefusingEndsAsAnotherStatus)
{
    script->answers = {{"BUSY", ScriptedClient::Answer::TooMany}};
    ListRunHost host({"BUSY", "IBM"});
    // No interval and a pause of 1 ms keep the ten refused tries from slowing the test down.
    run(host, chartAt(site, {{"YahooChartRequestInterval", "0"}, {"YahooChartBusyPause", "1"}}));
    // Five tries for BUSY, the session renewed once (cookie, crumb), five more with the
    // crumb, then it fails as any other status does: nothing kept. IBM uses the same crumb.
    std::vector<std::string> kinds;
    for (const auto& sent : record->sent)
        kinds.push_back(sent.kind);
    // The expected order by index: 0 to 4 the first tries for BUSY, 5 and 6 the cookie and the
    // crumb, 7 to 11 the tries with the crumb, 12 IBM. That makes 13 requests, and the fixed
    // indexes below rely on it, hence the ASSERT.
    const std::vector<std::string> file(5, "file");
    std::vector<std::string> expected = file;
    expected.insert(expected.end(), {"answer", "answer"});
    expected.insert(expected.end(), file.begin(), file.end());
    expected.push_back("file");
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(record->sent[5].url, site + "/");
    EXPECT_EQ(record->sent[6].url, site + "/v1/test/getcrumb");
    EXPECT_EQ(record->sent[4].url.find("crumb="), std::string::npos);
    for (std::size_t i = 7; i < record->sent.size(); ++i)
        EXPECT_NE(record->sent[i].url.find("&crumb=scriptedCrumb1"), std::string::npos) << record->sent[i].url;
    // IBM is fetched although BUSY failed before it: one refused entry does not end the run.
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Unchecked, EntryState::Grayed}));
    EXPECT_FALSE(convert.recorded[0]);
    EXPECT_FALSE(fs::exists(temp / "BUSY.csv"));
    EXPECT_TRUE(host.questions.empty());
    // Each chart request went out as a browser page's script asks another host of its site.
    for (const auto& sent : record->sent) {
        // The cookie and crumb requests are of kind "answer" and are not held to these headers.
        if (sent.kind != "file")
            continue;
        const auto& h = sent.fields.extraHeaders;
        // The first two headers are checked by position, so there must be at least two;
        // Sec-Fetch-Mode may stand anywhere.
        ASSERT_GE(h.size(), 2u);
        EXPECT_EQ(h[0].first, "User-Agent");
        EXPECT_NE(h[0].second.find("Firefox"), std::string::npos);
        EXPECT_EQ(h[1], (std::pair<std::string, std::string>{"Accept", "*/*"}));
        EXPECT_NE(std::find(h.begin(), h.end(), std::pair<std::string, std::string>{"Sec-Fetch-Mode", "cors"}),
                  h.end());
    }
}

TEST_F(ChartFetch, EscWhileWaitingOutA429AsksWhetherToGoOn)
{
    script->answers = {{"BUSY", ScriptedClient::Answer::TooMany}};
    ListRunHost host({"BUSY", "IBM"});
    host.escFromCall = 2; // not at the entry's turn, but during the wait after its 429
    host.answers = {false};
    // With a pause of a full minute the test ends soon only if Esc cuts the wait short.
    run(host, chartAt(site, {{"YahooChartRequestInterval", "0"}, {"YahooChartBusyPause", "60000"}}));
    EXPECT_EQ(host.questions, std::vector<std::string>{"Xfer Stopped"});
    // The answer false ends the run at once: BUSY is not tried again and IBM is not asked for.
    EXPECT_EQ(record->sent.size(), 1u);
    EXPECT_EQ(host.states, (std::vector<EntryState>{EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_FALSE(convert.recorded[0]);
}

TEST_F(ChartFetch, AUserAgentSettingCannotBreakTheRequest)
{
    ListRunHost host({"IBM"});
    // A line break inside a header value would begin another header line. Both of its characters
    // are dropped and the remaining text stays together as one value.
    run(host, chartAt(site, {{"YahooChartUserAgent", "Agent/1\r\nX-Evil: 1"}}));
    ASSERT_EQ(record->sent.size(), 1u);
    const auto& h = record->sent[0].fields.extraHeaders;
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0], (std::pair<std::string, std::string>{"User-Agent", "Agent/1X-Evil: 1"}));
}

TEST_F(ChartFetch, AServerErrorOfTheFirstHostGoesToTheSecond)
{
    script->answers = {{"one", ScriptedClient::Answer::ServerError}};
    ListRunHost host({"IBM"});
    run(host, chartAt(site, {{"YahooChartRequestInterval", "0"}}));
    ASSERT_EQ(record->sent.size(), 1u); // one host only: both stand at the same address

    // Here the two hosts get different addresses, which chartAt cannot do, so a request shows by
    // its URL which host it went to.
    ServiceAddresses addresses = defaultServiceAddresses();
    addresses.set("YahooChart", "http://one");
    addresses.set("YahooChart2", "http://two");
    addresses.setSetting("YahooChartRequestInterval", "0");
    record->sent.clear();
    ListRunHost second({"IBM"});
    run(second, YahooChartSource(addresses));
    ASSERT_EQ(record->sent.size(), 2u);
    // Searching backwards from position 0 can match just at the start, so a result of 0 means that
    // the URL begins with this text.
    EXPECT_EQ(record->sent[0].url.rfind("http://one/v8/finance/chart/IBM?", 0), 0u);
    EXPECT_EQ(record->sent[1].url.rfind("http://two/v8/finance/chart/IBM?", 0), 0u);
    // The failure of the first host leaves no trace on the entry once the second has answered.
    EXPECT_EQ(second.states, std::vector<EntryState>{EntryState::Grayed});
}
