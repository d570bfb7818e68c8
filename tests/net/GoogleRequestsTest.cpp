// The Google source's requests as they reach the stand-in, and the stand-in's answers.
#include "CurlHttpClient.h"
#include "GoogleSource.h"
#include "StandinServer.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace pelmora;

namespace {

// Holds the server and the addresses that point to it. Both are made anew for each test, so the
// first recorded request is the test's own.
class GoogleRequests : public ::testing::Test {
protected:
    GoogleRequests() : server({}), addresses(GoogleSource::Endpoints)
    {
        server.start();
        addresses.replaceAll(server.baseUrl());
    }
    std::unique_ptr<CurlHttpClient> client() { return std::make_unique<CurlHttpClient>(CurlHttpClient::Options{}); }
    // The history of the entry, as the file received it.
    std::string history(HttpClient& c, const std::string& entry, const DateRange& range)
    {
        // Nothing is caught here, unlike in the other client tests' helper: an HttpStatusError has
        // to reach the EXPECT_THROW around the call.
        std::FILE* file = std::tmpfile();
        GoogleSource(addresses).requestHistory(c, entry, range, file);
        std::string body;
        std::rewind(file);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            body.append(buffer, n);
        std::fclose(file);
        return body;
    }

    standin::StandinServer server;
    ServiceAddresses addresses;
};

} // namespace

TEST_F(GoogleRequests, ExactlyTheirFieldsAndNoReferrer)
{
    const GoogleSource google(addresses);
    auto c = client();
    // The entry is sent in capitals with its colon unescaped, as q=NASDAQ:GOOG in both requests.
    EXPECT_EQ(google.lookupName(*c, "nasdaq:goog"), "Google Inc");
    const std::string body = history(*c, "nasdaq:goog", {{2012, 5, 21}, {2013, 6, 20}});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    const std::string agent = std::string("User-Agent: ") + BrowserUserAgent;
    EXPECT_EQ(requests[0].lines,
              (std::vector<std::string>{"GET /finance/match?matchtype=matchall&q=NASDAQ:GOOG HTTP/1.1", host,
                                        "Accept: text/html", "Accept-Language: en-us,en;q=0.5", "Connection: keepalive",
                                        "Content-Type: text/html", agent, "DNT: 1"}));
    // Dates go out with month names: {2012, 5, 21} becomes May+21,+2012. The cookie was set by the
    // lookup's answer, so both requests must use the same client.
    EXPECT_EQ(requests[1].lines,
              (std::vector<std::string>{"GET /finance/historical?q=NASDAQ:GOOG&startdate=May+21,+2012"
                                        "&enddate=Jun+20,+2013&histperiod=daily&output=csv HTTP/1.1",
                                        host, "Cookie: NID=standin", "Accept: */*", "Accept-Language: en-us,en;q=0.5",
                                        "Connection: keepalive", "Content-Type: text/html", agent, "DNT: 1"}));
    EXPECT_EQ(server.connectionsAccepted(), 1);

    // The answer: a byte-order mark, the header, then the days newest first, a day without
    // a leading zero and a two-digit year.
    EXPECT_EQ(body.rfind("\xEF\xBB\xBF"
                         "Date,Open,High,Low,Close,Volume\n20-Jun-13,",
                         0),
              0u)
        << body.substr(0, 80);
    EXPECT_NE(body.find("\n1-Jun-12,"), std::string::npos);
    // The body ends with a line break at size - 1. Searching back from size - 2 skips it and finds
    // the one before the last line. Newest first means that this line is the first day asked for.
    const std::string lastLine = body.substr(body.rfind('\n', body.size() - 2) + 1);
    EXPECT_EQ(lastLine.rfind("21-May-12,", 0), 0u) << lastLine;
}

TEST_F(GoogleRequests, TheStandInsAnswersCarryWhatTheConversionMustMend)
{
    // Almost eleven years of days, so that each kind of gap can turn up more than ten times.
    const std::string body = history(*client(), "GOOG", {{2016, 1, 1}, {2026, 12, 15}});
    std::size_t openMissing = 0, pricesMissing = 0, volumeMissing = 0, flat = 0;
    std::size_t start = body.find('\n') + 1;
    // Starts behind the header and counts on a line break after every row, the last included:
    // start then equals the size and the loop ends.
    while (start < body.size()) {
        const std::size_t end = body.find('\n', start);
        const std::string line = body.substr(start, end - start);
        start = end + 1;
        // A row such as "1-Jun-16,-,5,4,5,100" counts here, while three dashes in a row belong to
        // the next counter. The dashes inside the date have no commas around them and never match.
        openMissing += line.find(",-,") != std::string::npos && line.find(",-,-,-,") == std::string::npos;
        pricesMissing += line.find(",-,-,-,") != std::string::npos;
        volumeMissing += line.ends_with(",-");
        // Flat: one price four times and no volume.
        const std::size_t comma = line.find(',');
        const std::string rest = line.substr(comma + 1);
        const std::string price = rest.substr(0, rest.find(','));
        // For "1-Jun-16,7,7,7,7,0" the rest after the date is "7,7,7,7,0" and the price is "7", so
        // the rebuilt text matches and the row counts.
        flat += rest == price + "," + price + "," + price + "," + price + ",0";
    }
    EXPECT_GT(openMissing, 10u);
    EXPECT_GT(pricesMissing, 10u);
    EXPECT_GT(volumeMissing, 10u);
    EXPECT_GT(flat, 10u);

    // Names come JSON-escaped.
    const GoogleSource google(addresses);
    auto c = client();
    EXPECT_EQ(google.lookupName(*c, "t"), "AT&T Inc");
    EXPECT_EQ(google.lookupName(*c, "nyse:mcd"), "McDonalds Corp");
    // BRK.A is listed with its dot: the match for BRKA finds nothing.
    EXPECT_EQ(google.lookupName(*c, "nyse:brk.a"), "");
    // Shows that the empty name is the answer to a request that was sent with the dot kept, not a
    // lookup that was skipped.
    EXPECT_EQ(server.requests().back().lines.at(0), "GET /finance/match?matchtype=matchall&q=NYSE:BRK.A HTTP/1.1");
    EXPECT_EQ(google.lookupName(*c, "LOWER"), "");
}

TEST_F(GoogleRequests, BadDatesAndFaults)
{
    auto c = client();
    // A date the service cannot read.
    EXPECT_THROW(c->getText(server.baseUrl() + "/finance/historical?q=GOOG&startdate=Foo+1,+2013"
                                               "&enddate=Jun+20,+2013&histperiod=daily&output=csv"),
                 HttpStatusError);
    EXPECT_THROW(history(*c, "FAIL404", {{2013, 6, 1}, {2013, 6, 20}}), HttpStatusError);
    // The source passes the file on as received, so a day that does not exist arrives without an
    // error here.
    const std::string broken = history(*c, "BROKEN", {{2013, 6, 1}, {2013, 6, 20}});
    EXPECT_NE(broken.find("\n30-Feb-13,"), std::string::npos) << broken;
}
