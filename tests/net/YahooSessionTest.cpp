// Yahoo Chart's session against the stand-in: the crumb after a refusal, one crumb for
// the run, the consent form, a busy getcrumb, the second host; the cookie file.
#include "CookieFile.h"
#include "CurlHttpClient.h"
#include "PacedClient.h"
#include "SourceTable.h"
#include "StandinServer.h"
#include "YahooChartSource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace pelmora;
namespace fs = std::filesystem;

namespace {

struct Session {
    explicit Session(standin::YahooSessionMode mode, const std::vector<std::pair<const char*, std::string>>& moved = {})
        : server([&] {
              standin::StandinServer::Options options;
              options.yahoo = mode;
              return options;
          }()),
          chart(addresses(moved))
    {
        std::random_device random;
        temp = fs::temp_directory_path() / ("pelmora-session-" + std::to_string(random()));
        fs::create_directories(temp);
    }
    ~Session() { fs::remove_all(temp); }

    // Runs while chart is being initialized, when temp is not yet constructed, so it must not use
    // it. The server has to be started before its base URL is asked for.
    ServiceAddresses addresses(const std::vector<std::pair<const char*, std::string>>& moved)
    {
        server.start();
        ServiceAddresses services = defaultServiceAddresses();
        services.replaceAll(server.baseUrl());
        for (const auto& [key, address] : moved)
            services.set(key, address);
        return services;
    }
    // The cookie file lies in this session's own temp folder, so no cookie comes in from an
    // earlier test. With paced, the client is wrapped so that a busy answer is waited out; the
    // wait function returns true at once, so no real time passes.
    std::unique_ptr<HttpClient> client(bool paced = false)
    {
        CurlHttpClient::Options options;
        options.followRedirects = true;
        options.http2 = true;
        options.cookieFile = (temp / "cookies.txt").string();
        std::unique_ptr<HttpClient> c = std::make_unique<CurlHttpClient>(options);
        if (paced)
            c = std::make_unique<PacedClient>(
                std::move(c), RequestPacing{std::chrono::milliseconds(0), std::chrono::milliseconds(1), 0},
                [](std::chrono::milliseconds) { return true; });
        return c;
    }
    // The history of a ticker as text; throws what the request throws.
    std::string history(HttpClient& c, const std::string& ticker)
    {
        const fs::path path = temp / (ticker + ".csv");
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        try {
            chart.requestHistory(c, ticker, {{2026, 11, 1}, {2026, 12, 1}}, file);
        } catch (...) {
            // The file is closed on this way out too, and the exception goes on to the test, which
            // checks its type or its status.
            std::fclose(file);
            throw;
        }
        // Closing flushes what is still buffered; read before that, the text could come out short.
        std::fclose(file);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Each request's line, without the chart requests' queries but for their crumb.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> lines;
        for (const auto& request : server.requests()) {
            std::string line = request.lines.front();
            // Cuts the protocol version off: the last space stands before it.
            line = line.substr(0, line.rfind(' '));
            const std::size_t query = line.find('?');
            const std::size_t crumb = line.find("&crumb=");
            // From "GET /v8/finance/chart/IBM?interval=1d&crumb=X" this leaves "GET
            // /v8/finance/chart/IBM crumb=X". Whatever follows the crumb would stay in the line,
            // so the comparisons count on the crumb being the last field. Other paths, such as the
            // consent form's, keep their whole query.
            if (query != std::string::npos && line.find("/v8/") != std::string::npos)
                line = line.substr(0, query) + (crumb == std::string::npos ? "" : " " + line.substr(crumb + 1));
            lines.push_back(line);
        }
        return lines;
    }

    // Must stay declared before chart: members are initialized in this order, and chart's
    // initializer starts the server and takes its URL.
    standin::StandinServer server;
    YahooChartSource chart;
    fs::path temp;
};

// The mode most session tests build on. A default mode serves the history without a crumb, as the
// second-host test relies on.
standin::YahooSessionMode crumbRequired()
{
    standin::YahooSessionMode mode;
    mode.crumbRequired = true;
    return mode;
}

} // namespace

// The crumb has to outlive a single history() call: the second ticker costs one request, where the
// first costs five steps less one, namely the refused try, the cookie, the crumb and the repeat.
TEST(YahooSession, ARefusedRequestGetsTheCookieAndACrumbThatServesTheWholeRun)
{
    Session s(crumbRequired());
    auto c = s.client();
    EXPECT_NE(s.history(*c, "IBM").find("\"timestamp\""), std::string::npos);
    EXPECT_NE(s.history(*c, "MSFT").find("\"timestamp\""), std::string::npos);
    // The crumb holds "/": it goes %XX-encoded. MSFT is asked with it at once.
    EXPECT_EQ(s.asked(), (std::vector<std::string>{"GET /v8/finance/chart/IBM", "GET /", "GET /v1/test/getcrumb",
                                                   "GET /v8/finance/chart/IBM crumb=St4nd%2F1n.Cr1",
                                                   "GET /v8/finance/chart/MSFT crumb=St4nd%2F1n.Cr1"}));

    // An expired session is renewed once more, and its new crumb used from then on.
    s.server.yahooSession().expire();
    // Forgets the requests so far, so that the next list holds the renewal alone. It starts with
    // the old crumb, Cr1, being refused and ends with Cr2.
    s.server.clearRequests();
    EXPECT_NE(s.history(*c, "IBM").find("\"timestamp\""), std::string::npos);
    EXPECT_EQ(s.asked(),
              (std::vector<std::string>{"GET /v8/finance/chart/IBM crumb=St4nd%2F1n.Cr1", "GET /",
                                        "GET /v1/test/getcrumb", "GET /v8/finance/chart/IBM crumb=St4nd%2F1n.Cr2"}));
}

TEST(YahooSession, WithoutTheCookieNoCrumbIsTakenAndNothingIsAskedAgain)
{
    Session s(crumbRequired(), {{"YahooChartCookie", "http://127.0.0.1:1"}}); // no cookie to be had
    auto c = s.client();
    // getcrumb gives nothing without the cookie: no crumb, and nothing is asked again.
    EXPECT_THROW(s.history(*c, "IBM"), NoCrumb);
    EXPECT_EQ(s.asked(), (std::vector<std::string>{"GET /v8/finance/chart/IBM", "GET /v1/test/getcrumb"}));
}

TEST(YahooSession, TheConsentFormIsAnsweredOnceWithReject)
{
    standin::YahooSessionMode mode = crumbRequired();
    mode.consent = true;
    Session s(mode);
    auto c = s.client();
    EXPECT_NE(s.history(*c, "IBM").find("\"timestamp\""), std::string::npos);
    EXPECT_EQ(s.server.yahooSession().choices(), std::vector<std::string>{"reject"});
    const auto asked = s.asked();
    // Counted as well as checked by choices(), since the loop below would pass without checking
    // anything if no POST had been sent.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "POST /v2/collectConsent?sessionId=3_cc-session_standin"), 1);
    // The form's hidden fields went back with the choice.
    for (const auto& request : s.server.requests()) {
        if (request.lines.front().rfind("POST", 0) == 0) {
            // Compared as one string, so the order of the fields and their %XX-encoding count too.
            EXPECT_EQ(request.body, "csrfToken=standinToken&sessionId=3_cc-session_standin"
                                    "&originalDoneUrl=%2F%3Fguccounter%3D1&namespace=yahoo&reject=reject");
        }
    }
}

TEST(YahooSession, ABusyGetcrumbIsA429WhateverItsStatus)
{
    // busy is how many times getcrumb answers that it is busy, in200 whether it says so under
    // status 200, and arrives whether the history is expected in the end.
    struct Case {
        bool in200;
        int busy;
        bool arrives;
    };
    // Waited out as a 429 while the waits last (four retries), then the 429 stands.
    for (const Case c : {Case{false, 2, true}, Case{true, 2, true}, Case{false, 9, false}, Case{true, 9, false}}) {
        standin::YahooSessionMode mode = crumbRequired();
        mode.crumbBusy = c.busy;
        mode.busyIn200 = c.in200;
        Session s(mode);
        auto client = s.client(true);
        if (c.arrives) {
            EXPECT_NE(s.history(*client, "IBM").find("\"timestamp\""), std::string::npos) << c.in200;
        } else {
            try {
                s.history(*client, "IBM");
                ADD_FAILURE() << "no failure";
            } catch (const HttpStatusError& error) {
                // Holds for the busy answer under status 200 as well: the caller sees the same 429
                // either way.
                EXPECT_EQ(error.statusCode(), 429) << c.in200;
            }
        }
        // The words are never taken for a crumb.
        for (const std::string& line : s.asked())
            EXPECT_EQ(line.find("Too"), std::string::npos) << line;
    }
}

TEST(YahooSession, TheSecondHostAnswersWhenTheFirstCannotBeReached)
{
    Session s({}, {{"YahooChart", "http://127.0.0.1:1"}});
    auto c = s.client();
    EXPECT_NE(s.history(*c, "IBM").find("\"timestamp\""), std::string::npos);
    EXPECT_EQ(s.asked(), std::vector<std::string>{"GET /v8/finance/chart/IBM"});
}

TEST(CookieFile, KeepsOnlyLastingCookiesForTheUserAlone)
{
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("pelmora-cookies-" + std::to_string(random())) / "Vantrel";
    const std::string path = (folder / "Pelmora2-cookies.txt").string();
    // A fixed time between the expiry times used below: 1700000000 is past, 1900000000 is still to
    // come.
    const std::time_t now = 1800000000;
    // The first line starts with "#" like the comment but is a cookie, and must survive whole,
    // prefix included. The last has a line break inside, which would split it in two in a file of
    // one cookie a line.
    const std::vector<std::string> lines = {
        "#HttpOnly_.yahoo.com\tTRUE\t/\tTRUE\t1900000000\tA3\td=lasting", // lasts
        ".yahoo.com\tTRUE\t/\tTRUE\t1700000000\tOLD\texpired",            // expired
        ".yahoo.com\tTRUE\t/\tTRUE\t0\tGUCS\tone-session",                // of one session
        "# a comment",
        ".yahoo.com\tTRUE\t/\tTRUE\t1900000000\tBAD\tline\nbreak", // no cookie
    };
    // The folder does not exist yet, so write() has to create it as well.
    ASSERT_TRUE(cookiefile::write(path, lines, now));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(cookiefile::read(path, now), std::vector<std::string>{lines[0]});
    // Read later, an expired cookie is dropped too.
    EXPECT_TRUE(cookiefile::read(path, 1950000000).empty());
    // Removes the random parent folder, not just the inner one.
    fs::remove_all(folder.parent_path());
}
