// Google: the symbol match and the historical CSV of the finance endpoint.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <map>

namespace standin {

namespace {

// The service's own month names; the stand-in keeps its own copy.
const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "May+21,+2012" (or with blanks): the day it names; a day that is not ok() otherwise.
Day dayOf(const Request& request, const char* key)
{
    const auto found = request.query.find(key);
    if (found == request.query.end())
        return Day{};
    std::string text = found->second;
    for (char& c : text)
        if (c == '+')
            c = ' ';
    char month[4] = {};
    int day = 0;
    int year = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%3s %d, %d%c", month, &day, &year, &rest) != 3 || day < 1 || year < 1)
        return Day{};
    for (unsigned m = 0; m < 12; ++m)
        if (std::string(month) == Months[m])
            return Day{std::chrono::year{year}, std::chrono::month{m + 1}, std::chrono::day{unsigned(day)}};
    return Day{};
}

// The exchange-less symbol as the service lists it: NASDAQ:GOOG lists GOOG.
std::string listedSymbol(const std::string& symbol)
{
    const std::size_t colon = symbol.find(':');
    return colon == std::string::npos ? symbol : symbol.substr(colon + 1);
}

std::string exchangeOf(const std::string& symbol)
{
    const std::size_t colon = symbol.find(':');
    return colon == std::string::npos ? "NASDAQ" : symbol.substr(0, colon);
}

// Names as the service's JSON carries them: "&" and "'" escaped.
std::string escapedName(const std::string& symbol)
{
    static const std::map<std::string, std::string> names = {
        {"GOOG", "Google Inc."},
        {"T", "AT\\u0026T Inc."},
        {"PG", "Procter \\u0026 Gamble Co"},
        {"MCD", "McDonald\\u0027s Corporation"},
        {"SPY", "SPDR S\\u0026P 500 ETF Trust"},
        {"BRK.A", "Berkshire Hathaway Inc."},
        {"BP", "BP plc"},
        {"VOW", "Volkswagen AG"},
        {"IBM", "International Business Machines Corp."},
    };
    const auto found = names.find(symbol);
    if (found != names.end())
        return found->second;
    std::string escaped;
    for (char c : companyName(symbol))
        escaped += c == '&' ? std::string("\\u0026") : c == '\'' ? std::string("\\u0027") : std::string(1, c);
    return escaped;
}

Response match(const Request& request)
{
    const std::string listed = listedSymbol(request.symbol);
    std::string shown = listed;
    if (request.fault == Fault::Lower)
        for (char& c : shown)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    Response response;
    response.contentType = "application/json; charset=utf-8";
    response.extraHeaders = "Set-Cookie: NID=standin; path=/\r\n";
    response.body = "{\"matches\":[{\"t\":\"" + shown + "\",\"n\":\"" + escapedName(listed) + "\",\"e\":\"" +
                    exchangeOf(request.symbol) + "\",\"id\":\"" + std::to_string(listed.size() * 7919) +
                    "\"}],\"all\":false}";
    return response;
}

// The gaps the service's table has now and then, as it sent them.
enum class DayGap {
    None,
    NoOpen,    // "-" for the open
    OnlyClose, // "-" for the open, high and low
    NoVolume,  // "-" for the volume
    NoTrades,  // a flat day: every price the close, a volume of 0
};

// About one day in ten has a gap, each kind as often, chosen by the ticker and the day.
DayGap gapOn(const std::string& symbol, const Day& day)
{
    switch (hashOf(symbol, std::chrono::sys_days{day}.time_since_epoch().count()) % 41) {
    case 0:
        return DayGap::NoOpen;
    case 1:
        return DayGap::OnlyClose;
    case 2:
        return DayGap::NoVolume;
    case 3:
        return DayGap::NoTrades;
    default:
        return DayGap::None;
    }
}

Response historical(const Request& request)
{
    const Day start = dayOf(request, "startdate");
    const Day end = dayOf(request, "enddate");
    if (!start.ok() || !end.ok() || start.year() < std::chrono::year{1900})
        return {"HTTP/1.1 400 Bad Request", "text/html", "", "<html>Bad dates</html>"};
    Response response;
    response.contentType = "text/csv; charset=utf-8";
    // The real answer starts with a UTF-8 byte-order mark.
    response.body = "\xEF\xBB\xBF"
                    "Date,Open,High,Low,Close,Volume\n";
    if (request.fault == Fault::Broken) {
        response.body += "21-Jun-13,35.10,35.80,34.90,35.50,1200\n30-Feb-13,1.00,2.00\n";
        return response;
    }
    char line[160];
    for (const Quote& q : quotes(request.symbol, start, end)) {
        const unsigned day = unsigned(q.day.day());
        const char* month = Months[unsigned(q.day.month()) - 1];
        const int year = int(q.day.year()) % 100;
        int n = 0;
        switch (gapOn(request.symbol, q.day)) {
        case DayGap::NoOpen:
            n = std::snprintf(line, sizeof line, "%u-%s-%02d,-,%.2f,%.2f,%.2f,%lld\n", day, month, year, q.high, q.low,
                              q.close, q.volume);
            break;
        case DayGap::OnlyClose:
            n = std::snprintf(line, sizeof line, "%u-%s-%02d,-,-,-,%.2f,%lld\n", day, month, year, q.close, q.volume);
            break;
        case DayGap::NoVolume:
            n = std::snprintf(line, sizeof line, "%u-%s-%02d,%.2f,%.2f,%.2f,%.2f,-\n", day, month, year, q.open, q.high,
                              q.low, q.close);
            break;
        case DayGap::NoTrades:
            n = std::snprintf(line, sizeof line, "%u-%s-%02d,%.2f,%.2f,%.2f,%.2f,0\n", day, month, year, q.close,
                              q.close, q.close, q.close);
            break;
        case DayGap::None:
            n = std::snprintf(line, sizeof line, "%u-%s-%02d,%.2f,%.2f,%.2f,%.2f,%lld\n", day, month, year, q.open,
                              q.high, q.low, q.close, q.volume);
            break;
        }
        response.body.append(line, std::size_t(n));
    }
    return response;
}

} // namespace

std::vector<Route> googleRoutes()
{
    return {
        {"GET", "/finance/match", "q", match},
        {"GET", "/finance/historical", "q", historical},
    };
}

} // namespace standin
