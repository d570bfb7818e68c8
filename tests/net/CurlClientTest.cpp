#include "CurlHttpClient.h"
#include "StandinServer.h"
#include "YahooSource.h"
#include "MsnSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace pelmora;
using namespace std::chrono_literals;

namespace {

// Each test gets a fixture of its own, so the request list, the connection count and pumps start
// afresh and the exact counts below hold.
class CurlClient : public ::testing::Test {
protected:
    CurlClient() : server(serverOptions()) { server.start(); }

    static standin::StandinServer::Options serverOptions()
    {
        standin::StandinServer::Options options;
        // Longer than the 300 ms read time-out in TransportFaults, so the stalled answer outlasts
        // that client. The 5 ms step stays far below the 1000 ms time-out used for the slow body.
        options.stall = 3000ms;
        options.slowStep = 5ms;
        return options;
    }
    // By default redirects are not followed and the read time-out is a generous 20 s, so a test
    // that is about either has to ask for it. The pump holds a pointer to the fixture, so a client
    // must not outlive it.
    std::unique_ptr<CurlHttpClient> client(bool follow = false, std::chrono::milliseconds read = 20000ms)
    {
        CurlHttpClient::Options options;
        options.followRedirects = follow;
        options.readTimeout = read;
        options.pump = [this] { ++pumps; };
        return std::make_unique<CurlHttpClient>(options);
    }
    // Joins the text as it stands, without escaping, which lets a test send a malformed address
    // such as one with a space.
    std::string url(const std::string& pathAndQuery) const { return server.baseUrl() + pathAndQuery; }
    // The body a request left in a file, or what it threw.
    std::string intoFile(HttpClient& c, const std::string& target)
    {
        std::FILE* file = std::tmpfile();
        std::string result;
        try {
            c.getToFile(url(target), file);
            // The client leaves the file position behind what it wrote, so reading has to go back
            // to the start.
            std::rewind(file);
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                result.append(buffer, n);
        } catch (const SilentError&) {
            result = "silent";
        } catch (const HttpStatusError& error) {
            result = std::string("status: ") + error.what();
            // The position at the end is the file's size. Anything but 0 means that part of an
            // error body was written, and the added words make the caller's exact comparison fail.
            std::fseek(file, 0, SEEK_END);
            if (std::ftell(file) != 0)
                result += " (body written!)";
        } catch (const TransportError& error) {
            result = std::string("transport: ") + error.what();
        }
        // Closing also deletes the file, as tmpfile promises. It comes after the catches so that
        // the failed requests pass through it too.
        std::fclose(file);
        return result;
    }

    standin::StandinServer server;
    int pumps = 0;
};

} // namespace

TEST_F(CurlClient, YahooRequestsCarryExactlyTheirFields)
{
    ServiceAddresses addresses(YahooSource::Endpoints);
    addresses.replaceAll(server.baseUrl());
    const YahooSource yahoo(addresses);
    auto c = client();
    EXPECT_EQ(yahoo.lookupName(*c, "^gspc"), "S&P 500");
    std::FILE* file = std::tmpfile();
    // Months count from zero in this query: 21 May 2012 becomes a=4&b=21&c=2012 and 20 June 2013
    // becomes d=5&e=20&f=2013.
    yahoo.requestHistory(*c, "^gspc", {{2012, 5, 21}, {2013, 6, 20}}, file);
    std::fclose(file);

    const auto requests = server.requests();
    // An assertion that ends the test, because the checks below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    // Whole lists are compared, so a header that is missing, added or out of order fails. The
    // ticker typed as ^gspc goes out in capitals.
    EXPECT_EQ(
        requests[0].lines,
        (std::vector<std::string>{
            "GET /aq/autoc?query=^GSPC&region=US&lang=en-US&callback=YAHOO.util.ScriptNodeDataSource.callbacks HTTP/1.1",
            host, "Accept: text/html", "Accept-Language: en-us,en;q=0.5", "Connection: keepalive",
            "Content-Type: text/html", "Referer: " + server.baseUrl(), std::string("User-Agent: ") + BrowserUserAgent,
            "DNT: 1"}));
    EXPECT_EQ(requests[1].lines,
              (std::vector<std::string>{
                  "GET /table.csv?s=^GSPC&d=5&e=20&f=2013&g=d&a=4&b=21&c=2012&ignore=.csv HTTP/1.1", host,
                  "Cookie: B=standin", // the lookup's cookie, sent back
                  "Accept: text/html", "Accept-Language: en-us,en;q=0.5", "Connection: keepalive",
                  "Content-Type: text/html", "Referer: " + server.baseUrl() + "/q/hp?s=^GSPC+Historical+Prices",
                  std::string("User-Agent: ") + BrowserUserAgent, "DNT: 1"}));
    // One kept-alive connection for both.
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(CurlClient, FirstRequestStartsFromTheClientDefaults)
{
    auto c = client();
    // The answer is of no interest here, only what was sent. No source has filled in the client's
    // fields, so just the request line, Host and Accept go out.
    intoFile(*c, "/table.csv?s=IBM&d=5&e=20&f=2013&g=d&a=5&b=17&c=2013");
    const auto request = server.requests().at(0).lines;
    EXPECT_EQ(request.size(), 3u) << request.back();
    EXPECT_EQ(request.at(2), "Accept: text/html, */*");
}

TEST_F(CurlClient, StatusLinesAreTheErrorsAndNoErrorBodyIsKept)
{
    auto c = client();
    EXPECT_EQ(intoFile(*c, "/table.csv?s=FAIL404"), "status: HTTP/1.1 404 Not Found");
    EXPECT_EQ(intoFile(*c, "/table.csv?s=FAIL404OLD"), "status: HTTP/1.0 404 Not Found");
    EXPECT_EQ(intoFile(*c, "/table.csv?s=FAIL500"), "status: HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(intoFile(*c, "/table.csv?s=MOVED"), "status: HTTP/1.1 302 Found");
    EXPECT_EQ(intoFile(*c, "/table.csv?s=CLOSE"), "silent");
    const std::string table = intoFile(*c, "/table.csv?s=IBM&d=5&e=21&f=2013&g=d&a=5&b=21&c=2013");
    // rfind with position 0 can match only at the very start, so this is a prefix test. Both ends
    // of the range are 21 June 2013, hence the date of the first row.
    EXPECT_EQ(table.rfind("Date,Open,High,Low,Close,Volume,Adj Close\n2013-06-21,", 0), 0u) << table;

    // Followed, a redirect ends where the new address answers; at most 15 of them, and
    // only to web addresses.
    auto following = client(true);
    const std::string dates = "&d=5&e=21&f=2013&g=d&a=5&b=21&c=2013";
    for (const char* moved : {"MOVED", "MOVED15"}) {
        const std::string body = intoFile(*following, "/table.csv?s=" + std::string(moved) + dates);
        EXPECT_EQ(body.rfind("Date,Open,High,Low,Close,Volume,Adj Close\n2013-06-21,", 0), 0u) << moved;
    }
    // One redirect more than MOVED15, which still arrives; the pair pins the limit from both
    // sides.
    EXPECT_EQ(intoFile(*following, "/table.csv?s=MOVED16" + dates).rfind("transport: ", 0), 0u);
    EXPECT_EQ(intoFile(*following, "/table.csv?s=MOVEDFILE" + dates).rfind("transport: ", 0), 0u);
}

TEST_F(CurlClient, TransportFaults)
{
    auto c = client();
    std::string result = intoFile(*c, "/table.csv?s=has space");
    EXPECT_EQ(result.rfind("transport: ", 0), 0u) << result;

    standin::StandinServer closed({});
    // Starting and stopping a server yields a port where nothing listens any more. The client is
    // called directly because intoFile would put the running server's address in front.
    const int port = closed.start();
    closed.stop();
    std::FILE* file = std::tmpfile();
    EXPECT_THROW(c->getToFile("http://127.0.0.1:" + std::to_string(port) + "/", file), TransportError);
    std::fclose(file);

    // A stalled answer times out between bytes, while the pump keeps running; also on
    // a kept-alive connection.
    auto impatient = client(false, 300ms);
    // Leaves a connection open for the stalled request to reuse. The pump counter is reset
    // afterwards so that it covers the stall alone.
    EXPECT_EQ(intoFile(*impatient, "/x"), "status: HTTP/1.1 404 Not Found");
    pumps = 0;
    const int connections = server.connectionsAccepted();
    EXPECT_EQ(intoFile(*impatient, "/table.csv?s=STALL&d=5&e=21&f=2013&g=d&a=5&b=21&c=2013"),
              "transport: Read timed out.");
    EXPECT_EQ(server.connectionsAccepted(), connections); // the same connection
    // At least six calls during a wait of about 300 ms, so the client cannot be blocking for the
    // whole time-out at once.
    EXPECT_GT(pumps, 5);
}

TEST_F(CurlClient, ASlowBodyArrivesWholeAndThePumpRunsMeanwhile)
{
    // The time-out applies between bytes, not to the whole answer, so steps of 5 ms never reach it
    // however long the body takes.
    auto c = client(false, 1000ms);
    pumps = 0;
    const std::string body = intoFile(*c, "/table.csv?s=SLOW&d=5&e=28&f=2013&g=d&a=0&b=1&c=2013");
    EXPECT_EQ(body.rfind("Date,Open", 0), 0u) << body.substr(0, 80);
    EXPECT_GT(body.size(), 5000u);
    EXPECT_GT(pumps, 3);
}

TEST_F(CurlClient, DisconnectOpensANewConnectionAndPostsGoOutAsHttp10)
{
    auto c = client();
    // Even a 404 leaves the connection usable: two requests share one, and only disconnect makes
    // the third open another.
    intoFile(*c, "/x");
    intoFile(*c, "/x");
    EXPECT_EQ(server.connectionsAccepted(), 1);
    c->disconnect();
    intoFile(*c, "/x");
    EXPECT_EQ(server.connectionsAccepted(), 2);

    // A post's form type, unless the source set a type of its own.
    const std::pair<const char*, const char*> types[] = {
        {"text/html", "Content-Type: application/x-www-form-urlencoded"},
        {"", "Content-Type: application/x-www-form-urlencoded"},
        {"text/plain", "Content-Type: text/plain"},
    };
    for (const auto& [set, sent] : types) {
        c->fields.contentType = set;
        std::FILE* file = std::tmpfile();
        EXPECT_THROW(c->postForm(url("/form"), {{"symbol", "A B&C"}, {"x", "1"}}, file), HttpStatusError);
        std::fclose(file);
        const auto post = server.requests().back();
        EXPECT_EQ(post.lines.at(0), "POST /form HTTP/1.0");
        // The space becomes + and the ampersand %26, so the value cannot be taken for a new field.
        // The length counts the encoded text: 14 characters up to the C and 4 for &x=1 make 18.
        EXPECT_EQ(post.body, "symbol=A+B%26C&x=1");
        EXPECT_NE(std::find(post.lines.begin(), post.lines.end(), "Content-Length: 18"), post.lines.end());
        EXPECT_NE(std::find(post.lines.begin(), post.lines.end(), sent), post.lines.end()) << set;
    }
    // Two connections from the requests above plus three posts.
    EXPECT_EQ(server.connectionsAccepted(), 5); // each post on a connection of its own
}

TEST_F(CurlClient, MsnRequestsCarryExactlyTheirFieldsAndTheTickerAsTyped)
{
    ServiceAddresses addresses(MsnSource::Endpoints);
    addresses.replaceAll(server.baseUrl());
    const MsnSource msn(addresses);
    FetchSettings settings;
    settings.today = {2013, 6, 20};
    // The picker date supplies the start, C5=5&C6=2012, and today the end, C7=6&C8=2013. Only
    // month and year are sent, so the file can run on to 28 June although today is the 20th.
    settings.pickerDate = {2012, 6, 20};
    auto c = client(true);
    EXPECT_EQ(msn.lookupName(*c, "msft"), "Microsoft Corp");
    std::FILE* file = std::tmpfile();
    msn.requestHistory(*c, "msft", msn.dateRange(settings), file);
    std::rewind(file);
    char head[512] = {};
    // One byte less than the buffer is read into zeroed memory, so the text is always terminated.
    // The first 511 bytes are enough to hold the notes, the header and the first row.
    std::fread(head, 1, sizeof head - 1, file);
    std::fclose(file);
    // The chart server's file: notes, the header, the newest day of the last month first.
    EXPECT_NE(std::string(head).find("\r\nDATE,OPEN,HIGH,LOW,CLOSE,VOLUME\r\n6/28/2013,"), std::string::npos) << head;

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    const std::string agent = std::string("User-Agent: ") + BrowserUserAgent;
    EXPECT_EQ(
        requests[0].lines,
        (std::vector<std::string>{"GET /autosuggest?pattern=msft&callback=jsonp1371708008695 HTTP/1.1", host,
                                  "Accept: */*", "Accept-Language: en-us,en;q=0.5", "Connection: keep-alive",
                                  "Content-Type: text/html", "Referer: " + server.baseUrl() + "/", agent, "DNT: 1"}));
    EXPECT_EQ(requests[1].lines,
              (std::vector<std::string>{
                  "GET /scripts/chrtsrv.dll?Symbol=msft&FileDownload=1&C1=2&C2=&C5=5&C6=2012&C7=6&C8=2013&C9=0&CE=0&"
                  "CF=0&D3=0&D4=1&D5=1 HTTP/1.1",
                  host, "Cookie: MC1=standin", "Accept: */*", "Accept-Language: en-us,en;q=0.5",
                  "Connection: keep-alive", "Content-Type: text/html",
                  "Referer: " + server.baseUrl() +
                      "/investor/charts/chartdl.asp?Symbol=msft&PT=7&CP=2&C5=5&C6=2012&C7=6&C8=2013&C9=0&CE=0&"
                      "CompSyms=&D4=1&D5=1&D7=&D6=&D3=0&ShowTablBt=Show+Table",
                  agent, "DNT: 1"}));
    EXPECT_EQ(server.connectionsAccepted(), 1);

    // The daily update of 3 June 2013 asks from May.
    settings.mode = OutputMode::MStockUpdate;
    // dateRange has to be called again after these changes. In this mode the start follows today
    // rather than the picker date, so C6 is 2013 and no longer 2012.
    settings.today = {2013, 6, 3};
    file = std::tmpfile();
    msn.requestHistory(*c, "msft", msn.dateRange(settings), file);
    std::fclose(file);
    EXPECT_EQ(server.requests().back().lines.at(0),
              "GET /scripts/chrtsrv.dll?Symbol=msft&FileDownload=1&C1=2&C2=&C5=5&C6=2013&C7=6&C8=2013&C9=0&CE=0&"
              "CF=0&D3=0&D4=1&D5=1 HTTP/1.1");
}
