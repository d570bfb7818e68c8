// The OTC Markets requests as they go on the wire, against the stand-in.
#include "CurlHttpClient.h"
#include "OtcSource.h"
#include "StandinServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace pelmora;

namespace {

class OtcRequests : public ::testing::Test {
protected:
    OtcRequests() : server(standin::StandinServer::Options{}), otc(addresses()) {}
    ServiceAddresses addresses()
    {
        server.start();
        ServiceAddresses services(OtcSource::Endpoints);
        services.replaceAll(server.baseUrl());
        return services;
    }
    std::unique_ptr<CurlHttpClient> client()
    {
        CurlHttpClient::Options options;
        options.followRedirects = otc.followRedirects();
        return std::make_unique<CurlHttpClient>(options);
    }
    // The export the post left in a file.
    std::string history(HttpClient& c, const std::string& entry, const DateRange& range)
    {
        std::FILE* file = std::tmpfile();
        std::string body;
        try {
            otc.requestHistory(c, entry, range, file);
        } catch (...) {
            std::fclose(file);
            throw;
        }
        std::rewind(file);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            body.append(buffer, n);
        std::fclose(file);
        return body;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    standin::StandinServer server;
    OtcSource otc;
    const DateRange june{{2013, 6, 17}, {2013, 6, 21}};
};

} // namespace

TEST_F(OtcRequests, TheLookupAndThePostCarryExactlyTheirFields)
{
    auto c = client();
    EXPECT_EQ(otc.lookupName(*c, "mhgu"), "Mill Harbour Gold & Uranium Corp");
    const std::string body = history(*c, "mhgu", {{2012, 6, 20}, {2013, 6, 20}});
    EXPECT_EQ(body.rfind("MHGU Trade Statistics\r\n\r\nDate\tOpen\tHigh\tLow\tClose\tVolume\t", 0), 0u)
        << body.substr(0, 80);
    EXPECT_NE(body.find("\r\n6/20/2013\t"), std::string::npos);
    EXPECT_NE(body.find("\r\n6/20/2012\t"), std::string::npos);
    EXPECT_EQ(body.find("\r\n6/19/2012\t"), std::string::npos);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(requests[0].lines,
              (std::vector<std::string>{"GET /solr/core3/select/?q=MHGU HTTP/1.1", host, "Accept: text/html",
                                        "Accept-Language: en-us,en;q=0.5", "Connection: keepalive",
                                        "Content-Type: text/html", "Referer: " + server.baseUrl() + "/home",
                                        std::string("User-Agent: ") + BrowserUserAgent}));
    const std::string form =
        "symbol=MHGU&startDate=1340150400000&endDate=1371686400000&pageSize=10&sortOn=date&sortDir=DESC";
    EXPECT_EQ(requests[1].lines,
              (std::vector<std::string>{"POST /edgar/ajax/GetTradeStatsExcel.xls HTTP/1.0", host,
                                        "Cookie: JSESSIONID=standin", // the lookup's cookie, sent back
                                        "Accept: */*", "Accept-Language: en-us,en;q=0.5", "Connection: keepalive",
                                        "Content-Type: application/x-www-form-urlencoded",
                                        "Referer: " + server.baseUrl() + "/stock/MHGU/chart",
                                        std::string("User-Agent: ") + BrowserUserAgent,
                                        "Content-Length: " + std::to_string(form.size())}));
    EXPECT_EQ(requests[1].body, form);
    // The post went out on a connection of its own.
    EXPECT_EQ(server.connectionsAccepted(), 2);
}

TEST_F(OtcRequests, WithoutALookupThePostStartsFromTheClientDefaults)
{
    auto c = client();
    history(*c, " onvo", june);
    const auto lines = server.requests().at(0).lines;
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("Accept-Language:", 0) == 0; }));
    EXPECT_TRUE(has(lines, "Referer: " + server.baseUrl() + "/stock/ONVO/chart"));
    EXPECT_EQ(server.requests().at(0).body,
              "symbol=ONVO&startDate=1371427200000&endDate=1371772800000&pageSize=10&sortOn=date&sortDir=DESC");
}

TEST_F(OtcRequests, ARedirectedPostIsPostedAgainWithItsForm)
{
    // The export exists only as the answer to the form: a post that came back as a
    // plain GET would ask for nothing.
    auto c = client();
    for (const char* moved : {"MOVED", "MOVED3"}) {
        server.clearRequests();
        const std::string body = history(*c, moved, june);
        EXPECT_NE(body.find("\r\nDate\tOpen\tHigh\tLow\tClose\tVolume\t"), std::string::npos) << moved;
        EXPECT_NE(body.find("\r\n6/21/2013\t"), std::string::npos) << moved;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), moved == std::string("MOVED") ? 2u : 4u) << moved;
        for (const auto& request : requests) {
            EXPECT_EQ(request.lines[0].rfind("POST /", 0), 0u) << request.lines[0];
            EXPECT_EQ(request.body.rfind("symbol=" + std::string(moved) + "&startDate=", 0), 0u) << request.body;
        }
    }
    // The lookup follows its redirects as well.
    EXPECT_EQ(otc.lookupName(*c, "moved"), "MOVED Holdings Inc");

    // The stand-in keeps the export for the form: asked for without it, it has none.
    c->fields = RequestFields();
    std::FILE* file = std::tmpfile();
    EXPECT_THROW(c->getToFile(server.baseUrl() + "/edgar/ajax/GetTradeStatsExcel.xls?symbol=MHGU", file),
                 HttpStatusError);
    std::fclose(file);
}

TEST_F(OtcRequests, TheStandInRefusesACountThatIsNoMidnight)
{
    auto c = client();
    std::FILE* file = std::tmpfile();
    try {
        c->postForm(server.baseUrl() + "/edgar/ajax/GetTradeStatsExcel.xls",
                    {{"symbol", "MHGU"}, {"startDate", "1371772800001"}, {"endDate", "1371772800000"}}, file);
        ADD_FAILURE() << "answered";
    } catch (const HttpStatusError& error) {
        EXPECT_EQ(std::string(error.what()), "HTTP/1.1 400 Bad Request");
    }
    std::fclose(file);
}
