// Yahoo: the name lookup and the historical table.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

int number(const Request& request, const char* key)
{
    const auto found = request.query.find(key);
    // A missing field gives -1, while text that does not begin with a number gives 0.
    return found == request.query.end() ? -1 : std::atoi(found->second.c_str());
}

// Months counted from 0, as the table's query has them.
Day dayOf(const Request& request, const char* year, const char* month, const char* day)
{
    using namespace std::chrono;
    // A month field of 0 is January. A missing one becomes -1 + 1 = 0, which is no month, so ok()
    // fails in table and the answer is a 404.
    return Day{std::chrono::year{number(request, year)}, std::chrono::month(unsigned(number(request, month) + 1)),
               std::chrono::day(unsigned(number(request, day)))};
}

Response lookup(const Request& request)
{
    const std::string& symbol = request.symbol;
    // Only the symbol in the result changes for this fault; "Query" still repeats the ticker asked
    // for.
    const std::string listed = request.fault == Fault::Lower ? "lower" : symbol;
    Response response;
    response.contentType = "text/javascript; charset=utf-8";
    // A cookie, as the real service set one, to be sent back by the client.
    response.extraHeaders = "Set-Cookie: B=standin; path=/\r\n";
    // The JSON is wrapped in a function call that the client has to strip before parsing.
    response.body = "YAHOO.util.ScriptNodeDataSource.callbacks({\"ResultSet\":{\"Query\":\"" + symbol +
                    "\",\"Result\":[{\"symbol\":\"" + listed + "\",\"name\": \"" + companyName(symbol) +
                    "\",\"exch\":\"NYQ\",\"type\":\"S\",\"exchDisp\":\"NYSE\",\"typeDisp\":\"Equity\"}]}})";
    return response;
}

Response table(const Request& request)
{
    const Day start = dayOf(request, "c", "a", "b");
    const Day end = dayOf(request, "f", "d", "e");
    // ok() also refuses days the calendar lacks, such as 30 February.
    if (!start.ok() || !end.ok() || start.year() < std::chrono::year{1900})
        return {"HTTP/1.1 404 Not Found", "text/html", "", "<html>Bad dates</html>"};
    Response response;
    response.contentType = "text/csv";
    // The header is right, but the row has an impossible date and three fields of seven.
    if (request.fault == Fault::Broken) {
        response.body = "Date,Open,High,Low,Close,Volume,Adj Close\n2013-02-30,x,y\n";
        return response;
    }
    response.body = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    char line[160];
    for (const Quote& q : quotes(request.symbol, start, end)) {
        // n is the full length of the row even if it were cut, and append takes that many
        // characters, so a row has to fit in the buffer.
        const int n = std::snprintf(line, sizeof line, "%04d-%02u-%02u,%.2f,%.2f,%.2f,%.2f,%lld,%.2f\n",
                                    int(q.day.year()), unsigned(q.day.month()), unsigned(q.day.day()), q.open, q.high,
                                    q.low, q.close, q.volume, q.adjustedClose);
        response.body.append(line, std::size_t(n));
    }
    return response;
}

} // namespace

std::vector<Route> yahooRoutes()
{
    return {
        {"GET", "/aq/autoc", "query", lookup},
        {"GET", "/table.csv", "s", table},
    };
}

} // namespace standin
