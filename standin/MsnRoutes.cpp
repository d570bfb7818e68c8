// MSN: the autosuggest lookup and the chart server's download file.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace standin {

namespace {

// Changes ASCII letters only and ignores the locale, so the bytes of other characters pass through
// unharmed.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A missing field and an empty one both give empty text, so callers need no separate check.
std::string valueOf(const Request& request, const char* key)
{
    const auto found = request.query.find(key);
    return found == request.query.end() ? std::string() : found->second;
}

// The names MSN gave, before its own escaping.
std::string msnName(const std::string& ticker)
{
    static const std::map<std::string, std::string> names = {
        {"MSFT", "Microsoft Corporation"},
        {"MS", "Morgan Stanley"},
        {"IBM", "International Business Machines Corp."},
        {"PG", "Procter & Gamble Company, The"},
        {"JNJ", "Johnson & Johnson Corporation"},
        {"MCD", "McDonald's Corporation"},
        {"T", "AT&T Inc."},
        {"RBS", "Royal Bank of Scotland Group PLC (The)"},
        {"GB:RBS", "Royal Bank of Scotland Group PLC"},
        {"DE:VOW", "Volkswagen AG"},
        {"FR:BNP", "BNP Paribas SA"},
        {"EURUSD", "Euro/U.S. Dollar"},
        {"$INDU", "Dow Jones Industrial Average"},
        {"$US:INDU", "Dow Jones Industrial Average"},
        {"$US:INX", "S&P 500 Index"},
        {"$US:COMPX", "NASDAQ Composite Index"},
        {"$US:HGX", "PHLX Housing Sector Index"},
        {"$AU:AOI", "S&P/ASX All Ordinaries"},
        {"$CA:OSPTX", "S&P/TSX Composite Index"},
        {"$DE:DAX", "DAX"},
        {"$FR:PX1", "CAC 40"},
        {"$GB:UKX", "FTSE 100 Index"},
        {"$JP:N225", "Nikkei 225"},
        {"$NL:AEX", "AEX Index"},
    };
    const auto found = names.find(ticker);
    return found != names.end() ? found->second : companyName(ticker);
}

// As the service's JSON writer escaped them: "&" and "'" as \u0026 and \u0027.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "\\u0026";
        else if (c == '\'')
            out += "\\u0027";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// The name and type come from ticker and only the printed symbol from listedAs. A lower-cased
// symbol therefore still finds its entry in the upper-case name table.
std::string listing(const std::string& ticker, const std::string& listedAs)
{
    const std::string name = escaped(msnName(ticker));
    return "{\"Ticker\":\"" + listedAs + "\",\"Item\":\"" + listedAs + "\",\"Name\":\"" + name +
           "\",\"LocalLongName\":\"" + name + "\",\"Type\":\"" + (ticker[0] == '$' ? "Index" : "Stock") + "\"}";
}

// Tickers that start with the typed text, most asked for first; a more popular one is
// listed before the ticker typed (MS gives Microsoft before Morgan Stanley).
Response autosuggest(const Request& request)
{
    static const char* const popular[] = {"MSFT", "IBM", "RBS", "JNJ", "PG", "MCD"};
    const std::string wanted = upper(request.symbol);
    std::vector<std::string> listed;
    // The size test leaves out a ticker typed in full, which is added once after the loop. "MS"
    // therefore lists MSFT, MS and MX:MS.
    for (const char* ticker : popular)
        if (wanted.size() < std::string(ticker).size() && std::string(ticker).rfind(wanted, 0) == 0)
            listed.push_back(ticker);
    listed.push_back(wanted);
    // A colon or a leading "$" means that the text already names a market or an index, so no
    // second listing is added.
    if (wanted.find(':') == std::string::npos && wanted[0] != '$')
        listed.push_back("MX:" + wanted); // the Mexican listing the service also knew

    std::string results;
    for (const std::string& ticker : listed) {
        if (!results.empty())
            results += ',';
        // The Lower fault changes only the ticker that was asked for; the other suggestions keep
        // their case.
        const bool own = ticker == wanted;
        results += listing(ticker, own && request.fault == Fault::Lower ? lower(ticker) : ticker);
    }
    Response response;
    response.contentType = "application/x-javascript; charset=utf-8";
    response.extraHeaders = "Set-Cookie: MC1=standin; path=/\r\n";
    // The JSON is wrapped in a call to the function named by the callback field, so that the
    // answer can run as a script.
    response.body = valueOf(request, "callback") + "({\"status\":200,\"data\":{\"Query\":\"" + request.symbol +
                    "\",\"Results\":[" + results + "]}})";
    return response;
}

// One business day a month comes without an open: the first on or after a day of the
// month that the ticker and the month choose.
bool withoutOpen(const std::string& symbol, const Day& day)
{
    using namespace std::chrono;
    // Numbers the months without a break across years, so each month gets its own choice: June
    // 2013 is 2013 * 12 + 6 = 24162.
    const int months = int(day.year()) * 12 + int(unsigned(day.month()));
    // The remainder plus 1 lies between 1 and 28, a day that every month has. A weekend day then
    // moves on to the Monday.
    sys_days chosen{day.year() / day.month() / std::chrono::day(unsigned(hashOf(symbol, months) % 28 + 1))};
    while (weekday{chosen} == Saturday || weekday{chosen} == Sunday)
        chosen += days{1};
    return chosen == sys_days{day};
}

// 1234.5 is written as 1.23450e+03 in exponent form and as 1234.50 otherwise. to_chars ignores the
// locale and writes no closing zero, so the end comes from written.ptr.
void appendNumber(std::string& out, double value, bool exponentForm)
{
    char buffer[64];
    const auto written = exponentForm
                             ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 5)
                             : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, written.ptr);
}

// Month, day and year without leading zeros: 6/3/2013.
std::string dateText(const Day& day)
{
    return std::to_string(unsigned(day.month())) + '/' + std::to_string(unsigned(day.day())) + '/' +
           std::to_string(int(day.year()));
}

std::chrono::sys_days mondayOf(const Day& day)
{
    const std::chrono::sys_days d{day};
    // iso_encoding counts Monday as 1 and Sunday as 7. Friday 21 June 2013 goes back 4 days to the
    // 17th, and a week across a month or year end still has one Monday.
    return d - std::chrono::days{std::chrono::weekday{d}.iso_encoding() - 1};
}

// A week's line: the first day's date and open, the last day's close, the week's range.
std::vector<Quote> weekly(const std::vector<Quote>& daily)
{
    std::vector<Quote> weeks;
    // daily is newest first, so it is read from the back. The first quote seen of a week then
    // supplies its date and open, and each later one overwrites the close.
    for (auto it = daily.rbegin(); it != daily.rend(); ++it) {
        if (weeks.empty() || mondayOf(weeks.back().day) != mondayOf(it->day)) {
            weeks.push_back(*it);
            continue;
        }
        Quote& week = weeks.back();
        week.high = std::max(week.high, it->high);
        week.low = std::min(week.low, it->low);
        week.close = it->close;
        week.volume += it->volume;
    }
    // Back to newest first, the order in which chartData writes its lines.
    std::reverse(weeks.begin(), weeks.end());
    return weeks;
}

// Whole months from C5/C6 to C7/C8 (months from 1), up to the stand-in's today, newest
// first; weekly lines when that reaches about five years back.
Response chartData(const Request& request)
{
    using namespace std::chrono;
    // A missing or non-numeric field reads as 0. As a month that fails ok() below, and as a year
    // it falls before 1900, so both end in the 404. Clamping comes before the cast to int.
    auto number = [&](const char* key) {
        return int(std::clamp(std::strtol(valueOf(request, key).c_str(), nullptr, 10), -99999L, 99999L));
    };
    const year_month first{year{number("C6")}, month(unsigned(number("C5")))};
    const year_month last{year{number("C8")}, month(unsigned(number("C7")))};
    if (!first.ok() || !last.ok() || first.year() < year{1900} || last < first)
        return {"HTTP/1.1 404 Not Found", "text/html", "", "<html>Bad dates</html>"};
    const Day start = first / 1;
    const Day today{floor<days>(system_clock::now())};
    // Ends on the last day of the last month or today, whichever is earlier. If the first month is
    // still to come, end lies before start and the table has no lines.
    const Day end = std::min(Day{last / std::chrono::last}, today);

    // The prices come from a hash of the exact text, so the symbol is upper-cased first to give
    // the same history however it was typed.
    const std::string symbol = upper(request.symbol);
    Response response;
    response.contentType = "application/octet-stream";
    response.body = "\"" + msnName(symbol) + " (" + symbol + ")\"\r\n";
    if (request.fault == Fault::Broken) {
        // The title and column line are good, but the one data line has an impossible date, text
        // for numbers and too few columns.
        response.body += "DATE,OPEN,HIGH,LOW,CLOSE,VOLUME\r\n2/30/2013,x,y\r\n";
        return response;
    }
    std::vector<Quote> lines = quotes(symbol, start, end);
    // July 2008 to the end of June 2013 spans 1825 days and gives weekly lines; four years, at
    // most 1461 days, stay daily.
    const bool weeks = (sys_days{end} - sys_days{start}).count() >= 1800;
    if (weeks)
        lines = weekly(lines);
    response.body += std::string(weeks ? "\"Weekly" : "\"Daily") + " prices, " + dateText(start) + " to " +
                     dateText(end) + "\"\r\n\r\nDATE,OPEN,HIGH,LOW,CLOSE,VOLUME\r\n";
    // Index levels are large, and the service wrote them in exponent form.
    const bool index = symbol[0] == '$';
    // Stock prices are scaled up to look like index levels: 100 becomes 5000 and is written
    // 5.00000e+03.
    const double scale = index ? 50.0 : 1.0;
    for (const Quote& q : lines) {
        std::string line = dateText(q.day) + ',';
        // The missing open is written as 0, and only in daily tables; a weekly line keeps the open
        // of its first day.
        if (!weeks && withoutOpen(symbol, q.day))
            line += '0';
        else
            appendNumber(line, q.open * scale, index);
        for (const double price : {q.high, q.low, q.close}) {
            line += ',';
            appendNumber(line, price * scale, index);
        }
        // Index volumes are raised tenfold, apart from the price scale.
        line += ',' + std::to_string(index ? q.volume * 10 : q.volume) + "\r\n";
        response.body += line;
    }
    return response;
}

} // namespace

std::vector<Route> msnRoutes()
{
    return {
        {"GET", "/autosuggest", "pattern", autosuggest},
        {"GET", "/scripts/chrtsrv.dll", "Symbol", chartData},
    };
}

} // namespace standin
