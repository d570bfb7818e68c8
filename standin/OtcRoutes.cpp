// OTC Markets: the security search and the trade-statistics export, a form post.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

namespace standin {

namespace {

constexpr std::int64_t MillisecondsPerDay = 86400000;

// The search answers in JSON, which writes "&" and "'" as \u0026 and \u0027.
std::string jsonName(const std::string& symbol)
{
    static const std::map<std::string, std::string> names = {
        {"MHGU", "Mill Harbour Gold \\u0026 Uranium Corporation"},
        {"ONVO", "Onvo Biolabs, Inc."},
        {"AAMC", "Aamco Asset Management Corp."},
        {"ALDA", "Alda Pharmaceuticals Limited"},
        {"AMZG", "Amazonica Gold Corp."},
        {"BDCO", "Blue Dolphin Capital \\u0026 Co."},
        {"DTRX", "Detour Resources Incorporated"},
        {"ROIL", "Richland Oil \\u0027n\\u0027 Gas, Inc."},
        {"RBS-G", "Royal Borders Shipping Group plc/ADR"},
        {"OTCM", "OTC Markets Group Inc."},
        {"DJIA", "Dow Jones Industrial Average"},
        {"SPX", "S\\u0026P 500 Index"},
        {"NDX", "NASDAQ-100 Index"},
    };
    const auto found = names.find(symbol);
    if (found != names.end())
        return found->second;
    // Names outside the table come from companyName, where an ampersand may stand as "&amp;", five
    // characters long. The replacement holds no "&amp;" itself, so the search ends once the last
    // one is gone.
    std::string name = companyName(symbol);
    for (std::size_t at; (at = name.find("&amp;")) != std::string::npos;)
        name.replace(at, 5, "\\u0026");
    return name;
}

// The short name the search gives beside the full one.
std::string tightName(std::string name)
{
    // Order matters: ", Inc." is tried before " Inc.", so "Onvo Biolabs, Inc." becomes "Onvo
    // Biolabs" and keeps no trailing comma.
    for (const char* tail : {" Corporation", " Corp.", ", Inc.", " Inc.", " Limited", " Incorporated"}) {
        const std::size_t at = name.rfind(tail);
        // A tail counts only at the very end of the name, and one at most is cut, since the first
        // match returns.
        if (at != std::string::npos && at + std::char_traits<char>::length(tail) == name.size())
            return name.substr(0, at);
    }
    return name;
}

// Nothing is escaped here; symbol and name must already be fit to stand inside a JSON string.
std::string document(const std::string& symbol, const std::string& name, const char* tier)
{
    return "{\"symLen\":" + std::to_string(symbol.size()) + ",\"symbol\":\"" + symbol + "\",\"companyname\":\"" + name +
           "\",\"companynameEdgyTight\":\"" + tightName(name) + "\",\"tierCode\":\"" + tier +
           "\",\"isCaveatEmptor\":false}";
}

Response lookup(const Request& request)
{
    const std::string& symbol = request.symbol;
    // The Lower fault changes the symbol of the first entry only. The name and the echoed "q"
    // still follow the symbol asked for.
    const std::string listed = request.fault == Fault::Lower ? "lower" : symbol;
    const std::string name = jsonName(symbol);
    // The search lists similar securities after the one asked for.
    std::string docs = document(listed, name, "PS");
    // Symbols of up to four characters get a second entry: ONVO is followed by ONVOF. The same
    // length test sets numFound below, and the two must change together or the count will disagree
    // with the list.
    if (symbol.size() <= 4)
        docs += "," + document(symbol + "F", "Foreign Ordinary Shares of " + name, "GM");
    Response response;
    response.contentType = "application/json; charset=UTF-8";
    response.extraHeaders = "Set-Cookie: JSESSIONID=standin; Path=/\r\n";
    response.body = "{\"responseHeader\":{\"status\":0,\"QTime\":1,\"params\":{\"q\":\"" + symbol +
                    "\"}},\"response\":{\"numFound\":" + std::string(symbol.size() <= 4 ? "2" : "1") +
                    ",\"start\":0,\"docs\":[" + docs + "]}}";
    return response;
}

// A day from its midnight in milliseconds since 1970; a count that is no midnight is
// no day.
std::optional<Day> dayOf(const Request& request, const char* field)
{
    const auto found = request.query.find(field);
    // The limit of 16 characters keeps the sum below 10^16, well within 64 bits, so the digit loop
    // cannot overflow.
    if (found == request.query.end() || found->second.empty() || found->second.size() > 16)
        return std::nullopt;
    std::int64_t count = 0;
    std::size_t at = found->second[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits and is no number.
    if (at == found->second.size())
        return std::nullopt;
    for (; at < found->second.size(); ++at) {
        const char c = found->second[at];
        if (c < '0' || c > '9')
            return std::nullopt;
        count = count * 10 + (c - '0');
    }
    if (found->second[0] == '-')
        count = -count;
    // The remainder must be zero, so the division below is exact for days before 1970 too.
    // 1371772800000 / 86400000 is 15877 days, which is 21 June 2013; -86400000 is 31 December
    // 1969.
    if (count % MillisecondsPerDay != 0)
        return std::nullopt;
    return Day{std::chrono::sys_days{std::chrono::days{count / MillisecondsPerDay}}};
}

// 1250000 as 1,250,000; the export groups its numbers.
std::string grouped(long long whole)
{
    std::string digits = std::to_string(whole);
    // Commas go in from the right, so the positions still to come do not shift: "1250000" turns
    // into "1250,000" at 4 and "1,250,000" at 1. Stopping above 0 keeps "250" free of a leading
    // comma. The value must not be negative, as a minus sign would be counted as a digit.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

std::string price(double value)
{
    char text[64];
    // Prices below one show four decimals, the others whole cents with grouped thousands.
    if (value < 1.0) {
        std::snprintf(text, sizeof text, "%.4f", value);
        return text;
    }
    // Rounding to whole cents comes before the split, so a carry reaches the whole part: 1.999
    // gives 200 cents and "2.00", and 1234.5 gives "1,234.50".
    const auto cents = (long long)(value * 100.0 + 0.5);
    std::snprintf(text, sizeof text, ".%02lld", cents % 100);
    return grouped(cents / 100) + text;
}

std::string dateText(const Day& day)
{
    return std::to_string(unsigned(day.month())) + "/" + std::to_string(unsigned(day.day())) + "/" +
           std::to_string(int(day.year()));
}

Response tradeStatistics(const Request& request)
{
    const std::optional<Day> start = dayOf(request, "startDate");
    const std::optional<Day> end = dayOf(request, "endDate");
    // Dates are checked before the fault, so even a Broken ticker needs two valid midnights to get
    // its export.
    if (!start || !end || !start->ok() || !end->ok() || start->year() < std::chrono::year{1900})
        return {"HTTP/1.1 400 Bad Request", "text/html", "", "<html>Bad dates</html>"};
    const std::string& symbol = request.symbol;
    Response response;
    response.contentType = "application/vnd.ms-excel";
    response.extraHeaders = "Content-Disposition: attachment; filename=\"" + symbol + ".xls\"\r\n";
    const std::string head = symbol + " Trade Statistics\r\n\r\n"
                                      "Date\tOpen\tHigh\tLow\tClose\tVolume\tDollar Vol\t# of Trades\r\n";
    const std::string note = "\r\nTrade data is delayed 15 minutes and covers OTC trades reported to FINRA.\r\n";
    // One good row, one with a date that does not exist and one that stops after two prices, so a
    // reader meets both kinds of damage after a valid start.
    if (request.fault == Fault::Broken) {
        response.body = head +
                        "6/21/2013\t0.0150\t0.0160\t0.0140\t0.0150\t1,250,000\t18,750\t12\r\n"
                        "2/30/2013\t0.0150\t0.0160\t0.0140\t0.0150\t1,250,000\t18,750\t12\r\n"
                        "6/19/2013\t0.0150\t0.0160\r\n" +
                        note;
        return response;
    }

    // Index levels run in the thousands; the rest are thinly traded stocks below a dollar,
    // with days without a trade, whose prices show "-" and whose close is the day before's.
    static const std::map<std::string, double> indexLevels = {{"DJIA", 15000.0}, {"SPX", 1650.0}, {"NDX", 2950.0}};
    const bool isIndex = indexLevels.count(symbol) != 0;
    // The stock level and the quiet days are both drawn from this hash of the symbol, which keeps
    // them the same from one request to the next.
    const std::uint64_t seed = hashOf(symbol);
    // The market's prices scaled so that one fixed day closes at the symbol's level.
    using namespace std::chrono;
    const Day reference{year{2013}, June, day{21}};
    // The remainder runs from 0 to 999, so a stock's level lies between 0.004 and 0.6034; a
    // remainder of 500 gives 0.304.
    const double level = isIndex ? indexLevels.at(symbol) : 0.004 + 0.6 * double(seed % 1000) / 1000.0;
    // The scale rests on the reference day, not on the range asked for, so overlapping exports use
    // the same factor. The reference must be a day for which quotes returns an entry, or at(0)
    // throws.
    const double scale = level / quotes(symbol, reference, reference).at(0).close;
    auto previousSession = [](sys_days d) {
        do
            d -= days{1};
        while (weekday{d} == Saturday || weekday{d} == Sunday);
        return d;
    };
    // About one day in five goes without a trade, never two in a row, whatever range is asked.
    auto quiet = [&](sys_days d) {
        auto drawn = [&](sys_days x) {
            return (seed ^ (std::uint64_t(x.time_since_epoch().count()) * 2654435761u)) % 5 == 0;
        };
        return !isIndex && drawn(d) && !drawn(previousSession(d));
    };

    std::vector<std::string> lines; // newest first
    for (const Quote& q : quotes(symbol, *start, *end)) {
        std::string line = dateText(q.day);
        if (quiet(sys_days{q.day})) {
            // The close before is fetched on its own because that session may lie outside the
            // range asked for. It is never a quiet day itself, so it has a traded close to carry
            // over.
            const Day before{previousSession(sys_days{q.day})};
            line += "\t-\t-\t-\t" + price(quotes(symbol, before, before).at(0).close * scale) + "\t0\t0\t0";
        } else {
            // The trade count below adds 1 so that a day with trading never shows zero trades: a
            // volume of 35,000 gives 3 + 1 = 4.
            const long long volume = isIndex ? q.volume * 20 : q.volume / 7;
            line += "\t" + price(q.open * scale) + "\t" + price(q.high * scale) + "\t" + price(q.low * scale) + "\t" +
                    price(q.close * scale) + "\t" + grouped(volume) + "\t" +
                    grouped((long long)(double(volume) * q.close * scale)) + "\t" + grouped(volume / 9000 + 1);
        }
        lines.push_back(line + "\r\n");
    }
    const auto order = request.query.find("sortDir");
    // Only the exact text "ASC" turns the order round; a missing or different value leaves the
    // newest day first.
    const bool ascending = order != request.query.end() && order->second == "ASC";
    response.body = head;
    if (ascending)
        for (std::size_t i = lines.size(); i-- > 0;)
            response.body += lines[i];
    else
        for (const std::string& line : lines)
            response.body += line;
    response.body += note;
    return response;
}

} // namespace

// The second route is a post, whose form fields the server merges into request.query. That is why
// tradeStatistics can read its dates and sort order there.
std::vector<Route> otcRoutes()
{
    return {
        {"GET", "/solr/core3/select/", "q", lookup},
        {"POST", "/edgar/ajax/GetTradeStatsExcel.xls", "symbol", tradeStatistics},
    };
}

} // namespace standin
