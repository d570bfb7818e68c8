// Yahoo's chart service: JSON, one bar per trading day stamped with the start of the
// day's session at the exchange, in the exchange's own time zone and summer time.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>

namespace standin {

namespace {

using namespace std::chrono;

// Selects which pair of changeover dates summerOn compares a day with; None keeps an exchange on
// its standard offset all year.
enum class Summer { None, UnitedStates, Europe, Australia };

// exchangeOf fills these fields by position, so a field added or moved here has to be added or
// moved in each of its lists as well.
struct Exchange {
    const char* zone;
    int opensAt;        // minutes after local midnight
    int standardOffset; // minutes east of UTC
    Summer summer;
    const char* name;
    const char* currency;
    const char* standardName;
    const char* summerName;
    int priceHint;
    bool everyDay; // trades on weekends too
    bool noVolume;
    bool holidays; // 1 January and 25 December come as bars without values
    double scale;  // of the market's prices: a currency trades near 1
};

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first match wins, and the comparison is case-sensitive. Indices are matched by their full
// name since they carry no exchange suffix. A symbol that matches nothing, whatever its suffix, is
// taken as a New York share.
Exchange exchangeOf(const std::string& symbol)
{
    // The scale of 0.01 turns a market price of 108.52 into 1.0852, and the price hint of 4 keeps
    // those decimals. A day opens at local midnight, so in summer its bar is stamped 23:00 UTC of
    // the day before.
    if (endsWith(symbol, "=X"))
        return {"Europe/London", 0, 0, Summer::Europe, "CCY", "USD", "GMT", "BST", 4, false, true, false, 0.01};
    if (endsWith(symbol, "-USD"))
        return {"UTC", 0, 0, Summer::None, "CCC", "USD", "UTC", "UTC", 2, true, false, false, 1.0};
    if (endsWith(symbol, ".L") || symbol == "^FTSE")
        return {"Europe/London", 480, 0, Summer::Europe, "LSE", "GBp", "GMT", "BST", 2, false, false, true, 1.0};
    if (endsWith(symbol, ".DE") || symbol == "^GDAXI")
        return {"Europe/Berlin", 540, 60, Summer::Europe, "GER", "EUR", "CET", "CEST", 2, false, false, true, 1.0};
    if (endsWith(symbol, ".PA"))
        return {"Europe/Paris", 540, 60, Summer::Europe, "PAR", "EUR", "CET", "CEST", 2, false, false, true, 1.0};
    if (endsWith(symbol, ".T") || symbol == "^N225")
        return {"Asia/Tokyo", 540, 540, Summer::None, "JPX", "JPY", "JST", "JST", 2, false, false, true, 1.0};
    if (endsWith(symbol, ".AX") || symbol == "^AORD" || symbol == "^AXJO")
        return {
            "Australia/Sydney", 600, 600, Summer::Australia, "ASX", "AUD", "AEST", "AEDT", 2, false, false, true, 1.0};
    if (endsWith(symbol, ".TO") || symbol == "^GSPTSE")
        return {
            "America/Toronto", 570, -300, Summer::UnitedStates, "TOR", "CAD", "EST", "EDT", 2, false, false, true, 1.0};
    return {
        "America/New_York", 570, -300, Summer::UnitedStates, "NMS", "USD", "EST", "EDT", 2, false, false, true, 1.0};
}

sys_days nthSunday(year y, month m, int n)
{
    // Subtracting weekdays gives 0 to 6 days, wrapping round the week, so a month that begins on a
    // Sunday counts that day as its first. For March 2024, which begins on a Friday, it gives 2
    // days and so 3 March; n = 2 adds a week and gives 10 March.
    const sys_days first{y / m / 1};
    return first + (Sunday - weekday{first}) + weeks{n - 1};
}

// Whether summer time holds on a local day at the hour the exchange opens (the clocks
// change at night, on a Sunday).
bool summerOn(const Exchange& exchange, sys_days date)
{
    const year y = year_month_day{date}.year();
    switch (exchange.summer) {
    case Summer::UnitedStates:
        // The first day counts as summer and the last does not, as the clocks have already changed
        // when the exchange opens on either.
        return date >= nthSunday(y, March, 2) && date < nthSunday(y, November, 1);
    case Summer::Europe:
        return date >= sys_days{y / March / Sunday[last]} && date < sys_days{y / October / Sunday[last]};
    case Summer::Australia:
        // Summer runs across the new year here, so the test joins both ends of the calendar year
        // with "or": January and December hold, June does not.
        return date < nthSunday(y, April, 1) || date >= nthSunday(y, October, 1);
    case Summer::None:
        break;
    }
    return false;
}

int offsetOn(const Exchange& exchange, sys_days date)
{
    // In minutes, like opensAt: New York gives -300 in winter and -240 in summer. Callers that
    // need seconds multiply by 60.
    return exchange.standardOffset + (summerOn(exchange, date) ? 60 : 0);
}

std::int64_t sessionStart(const Exchange& exchange, sys_days date)
{
    // The day count gives midnight UTC of the local date, and the opening time less the offset
    // moves it to the session. New York in summer: 570 - (-240) = 810 minutes, 13:30 UTC; in
    // winter 870 minutes, 14:30 UTC. The result can fall on the previous UTC day, as for Sydney in
    // summer: 600 - 660 = -60 minutes.
    return std::int64_t(date.time_since_epoch().count()) * 86400 +
           std::int64_t(exchange.opensAt - offsetOn(exchange, date)) * 60;
}

// A price as the service sends it: kept in single precision, written as the shortest
// text of that number, so 75.0875 goes out as 75.08750152587891.
std::string wire(double value)
{
    char text[64];
    // The value is widened back to double before it is written, because the shortest text of the
    // float itself would be 75.0875 again. to_chars writes no terminating zero, so the string is
    // built up to the returned pointer.
    const auto written = std::to_chars(text, text + sizeof text, double(float(value)));
    return std::string(text, written.ptr);
}

double roundTo(double value, int places)
{
    const double scale = std::pow(10.0, places);
    // Halves go away from zero. With 2 places, 75.087 becomes 7508.7, then 7509, then 75.09.
    return std::round(value * scale) / scale;
}

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // A quote or backslash left bare would end the JSON string early or change the character
        // after it.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string longNameOf(const std::string& symbol)
{
    std::string name = companyName(symbol);
    // Names hold the ampersand in its HTML form, which JSON does not need: "AT&amp;T" becomes
    // "AT&T". Each replacement shortens the name, so the loop ends.
    for (std::size_t at; (at = name.find("&amp;")) != std::string::npos;)
        name.replace(at, 5, "&");
    return name;
}

struct Bar {
    std::int64_t time = 0;
    // When false, series writes null in place of every value, while the time is still sent.
    bool hasValues = true;
    // adjClose stays 0 until the second pass of chartOf, which needs the later bars first.
    double open = 0, high = 0, low = 0, close = 0, adjClose = 0;
    long long volume = 0;
};

// The event texts are ready JSON members without the braces round them, and empty when there is no
// event. Their entries run from newest to oldest, the reverse of the bars.
struct Chart {
    std::vector<Bar> bars;
    std::string dividends; // members of "events.dividends", comma separated
    std::string splits;
};

// The bars whose session starts from first to last, oldest first. Prices are in the
// currency's smallest quoted unit, already adjusted for splits, as the service has them;
// the adjusted close also takes out the dividends paid after the day.
Chart chartOf(const std::string& symbol, const Exchange& exchange, std::int64_t first, std::int64_t last)
{
    Chart chart;
    // Also reached for a period that begins in the future, since the caller cuts the end down to
    // now.
    if (last < first)
        return chart;
    // A day is added on both sides because a session can start on another UTC day than its local
    // date. Sydney's session of 2 January starts at 23:00 UTC on 1 January. The exact limits are
    // applied to each bar below.
    const sys_days from{days{first / 86400 - 1}};
    const sys_days to{days{last / 86400 + 1}};
    const std::uint64_t seed = hashOf(symbol);
    // The hash decides, not a random draw, so the events hang on the symbol and the date alone. A
    // seed of 100 pays dividends (100 % 3 = 1) and splits (100 % 4 = 0); a seed of 12 splits but
    // pays none.
    const bool paysDividends = seed % 3 != 0;
    const bool splits = symbol == "NVDA" || seed % 4 == 0;
    std::vector<bool> dividendDay, splitDay;
    const std::vector<Quote> all = quotes(symbol, year_month_day{from}, year_month_day{to}, exchange.everyDay);
    // Walked from the back to get the oldest bar first. The second pass below and the cut to the
    // last day in chart both depend on that order.
    for (auto q = all.rbegin(); q != all.rend(); ++q) {
        const sys_days date{q->day};
        Bar bar;
        bar.time = sessionStart(exchange, date);
        if (bar.time < first || bar.time > last)
            continue;
        const auto n = std::uint64_t(date.time_since_epoch().count());
        const bool holiday = exchange.holidays && ((q->day.month() == January && q->day.day() == day{1}) ||
                                                   (q->day.month() == December && q->day.day() == day{25}));
        // The prices are filled in even on a holiday: the dividend of the next day is worked out
        // from the close of the bar before it.
        bar.hasValues = !holiday;
        bar.open = roundTo(q->open * exchange.scale, exchange.priceHint);
        bar.high = roundTo(q->high * exchange.scale, exchange.priceHint);
        bar.low = roundTo(q->low * exchange.scale, exchange.priceHint);
        bar.close = roundTo(q->close * exchange.scale, exchange.priceHint);
        bar.volume = exchange.noVolume ? 0 : q->volume;
        chart.bars.push_back(bar);
        // These two lists are filled after the skip above, so index i means the same day in them
        // as in the bars. A seed of 100 gives dividends on day numbers that leave 9 when divided
        // by 91. As 91 days are 13 whole weeks, a symbol's dividends keep to one weekday.
        dividendDay.push_back(!holiday && paysDividends && n % 91 == seed % 91);
        splitDay.push_back(!holiday && splits && n % 365 == seed % 365);
    }
    // From the newest day back: the factors of the dividends and splits after each day.
    double dividendFactor = 1.0;
    long long splitFactor = 1;
    for (std::size_t i = chart.bars.size(); i-- > 0;) {
        Bar& bar = chart.bars[i];
        // Both factors are applied before this day's own events change them, so an event touches
        // the earlier bars only, and the newest bar's adjusted close equals its close.
        bar.adjClose = bar.close * dividendFactor;
        // Only the volume needs the split factor, as the prices are adjusted already: 1000 shares
        // traded before one 2:1 split count as 2000.
        bar.volume *= splitFactor;
        const std::string at = std::to_string(bar.time);
        // The oldest bar has no earlier close to take the amount from, so a dividend on it is left
        // out.
        if (dividendDay[i] && i > 0) {
            // After a close of 50.00 the amount is 0.30, and the factor for all earlier bars is
            // multiplied by 1 - 0.30 / 50 = 0.994.
            const double amount = roundTo(chart.bars[i - 1].close * 0.006, 2);
            dividendFactor *= 1.0 - amount / chart.bars[i - 1].close;
            chart.dividends += std::string(chart.dividends.empty() ? "" : ",") + "\"" + at +
                               "\":{\"amount\":" + wire(amount) + ",\"date\":" + at + "}";
        }
        if (splitDay[i]) {
            splitFactor *= 2;
            chart.splits += std::string(chart.splits.empty() ? "" : ",") + "\"" + at + "\":{\"date\":" + at +
                            ",\"numerator\":2,\"denominator\":1,\"splitRatio\":\"2:1\"}";
        }
    }
    return chart;
}

// Writes one entry for each bar, null included, so that every array stays as long as the
// timestamps and an index means the same day in all of them.
std::string series(const std::vector<Bar>& bars, const std::function<std::string(const Bar&)>& value)
{
    std::string out = "[";
    for (std::size_t i = 0; i < bars.size(); ++i)
        out += (i ? "," : "") + (bars[i].hasValues ? value(bars[i]) : std::string("null"));
    return out + "]";
}

bool carriesCookie(const Request& request)
{
    for (std::size_t i = 1; i < request.lines.size(); ++i)
        if (request.lines[i].size() > 7 &&
            (request.lines[i].compare(0, 7, "Cookie:") == 0 || request.lines[i].compare(0, 7, "cookie:") == 0))
            return true;
    return false;
}

Response json(const Request& request, std::string statusLine, std::string body)
{
    Response response{std::move(statusLine), "application/json;charset=utf-8", "", std::move(body)};
    // A cookie, as the real service sets one, to be sent back by the client.
    if (!carriesCookie(request))
        response.extraHeaders = "Set-Cookie: A3=standin; path=/\r\n";
    return response;
}

// Goes through json, so an error sets the cookie too. The code is written unescaped and has to be
// plain text, as the callers' literals are.
Response failure(const Request& request, const char* statusLine, const char* code, const std::string& description)
{
    return json(request, statusLine,
                "{\"chart\":{\"result\":null,\"error\":{\"code\":\"" + std::string(code) +
                    "\",\"description\":" + jsonText(description) + "}}}");
}

std::optional<std::int64_t> secondsIn(const Request& request, const char* key)
{
    const auto found = request.query.find(key);
    // Accepts digits only, so a minus sign is refused, and at most 12 of them, which atoll can
    // convert without overflow.
    if (found == request.query.end() || found->second.empty() ||
        found->second.find_first_not_of("0123456789") != std::string::npos || found->second.size() > 12)
        return std::nullopt;
    return std::atoll(found->second.c_str());
}

Response chart(const Request& request)
{
    // Comes before every other check, so a session failure is what the client sees even for a
    // ticker that has a fault of its own.
    if (std::optional<Response> refused = checkChart(request))
        return *refused;
    const std::string& symbol = request.symbol;
    if (symbol == "DELISTED")
        return failure(request, "HTTP/1.1 404 Not Found", "Not Found", "No data found, symbol may be delisted");
    const auto interval = request.query.find("interval");
    if (interval == request.query.end() || interval->second != "1d")
        return failure(request, "HTTP/1.1 400 Bad Request", "Bad Request", "Invalid input - interval");
    // The text stops inside "meta" under a status of 200, so only parsing the body shows the
    // failure.
    if (request.fault == Fault::Broken)
        return json(request, "HTTP/1.1 200 OK",
                    "{\"chart\":{\"result\":[{\"meta\":{\"currency\":\"USD\",\"symbol\":\"BROKEN\",");

    // Either a period, or a range back from now (only the last day is given for it).
    const bool range = request.query.count("range") != 0;
    const std::int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // The value of "range" is not read: its presence is enough, and the two periods are then
    // ignored. Seven days back reach over a weekend to the latest session.
    const std::optional<std::int64_t> first = range ? now - 7 * 86400 : secondsIn(request, "period1");
    const std::optional<std::int64_t> last = range ? now : secondsIn(request, "period2");
    // Tests whether the numbers are there, not their value: a period1 of 0 is accepted and means 1
    // January 1970.
    if (!first || !last)
        return failure(request, "HTTP/1.1 400 Bad Request", "Bad Request", "Invalid input - period1 and period2");

    // No session that has not begun yet.
    const Exchange exchange = exchangeOf(symbol);
    Chart chart = symbol == "NOTRADES" ? Chart() : chartOf(symbol, exchange, *first, std::min(*last, now));
    // Keeps the newest bar, which is the last. The size test also keeps end() - 1 from being
    // formed on an empty list.
    if (range && chart.bars.size() > 1)
        chart.bars.erase(chart.bars.begin(), chart.bars.end() - 1);

    // The offset is today's, whatever days the bars are of.
    const sys_days today = floor<days>(system_clock::now());
    const bool summer = summerOn(exchange, today);
    // Minutes to seconds: New York in summer gives -240 * 60 = -14400.
    const std::string offset = std::to_string(offsetOn(exchange, today) * 60);
    std::string body = "{\"chart\":{\"result\":[{\"meta\":{\"currency\":\"" + std::string(exchange.currency) +
                       "\",\"symbol\":" + jsonText(symbol) + ",\"exchangeName\":\"" + exchange.name +
                       "\",\"instrumentType\":\"EQUITY\",\"gmtoffset\":" + offset + ",\"timezone\":\"" +
                       (summer ? exchange.summerName : exchange.standardName) + "\",\"exchangeTimezoneName\":\"" +
                       exchange.zone + "\",\"longName\":" + jsonText(longNameOf(symbol)) +
                       ",\"shortName\":" + jsonText(longNameOf(symbol)) +
                       ",\"priceHint\":" + std::to_string(exchange.priceHint) + ",\"dataGranularity\":\"1d\"}";
    // No bars is still a success: there is no "timestamp" member, and the quote and adjclose
    // objects are empty. From here on there is at least one bar.
    if (chart.bars.empty()) {
        body += ",\"indicators\":{\"quote\":[{}],\"adjclose\":[{}]}}],\"error\":null}}";
        return json(request, "HTTP/1.1 200 OK", body);
    }
    body += ",\"timestamp\":[";
    for (std::size_t i = 0; i < chart.bars.size(); ++i)
        body += (i ? "," : "") + std::to_string(chart.bars[i].time);
    body += "]";
    if (!chart.dividends.empty() || !chart.splits.empty()) {
        body += ",\"events\":{";
        if (!chart.dividends.empty())
            body += "\"dividends\":{" + chart.dividends + "}";
        // The comma is needed only when the dividends were written before it.
        if (!chart.splits.empty())
            body += std::string(chart.dividends.empty() ? "" : ",") + "\"splits\":{" + chart.splits + "}";
        body += "}";
    }
    // Every series walks the same bars in the same order as the timestamps. Prices go through
    // wire, and the volume is written as a whole number.
    body += ",\"indicators\":{\"quote\":[{\"open\":" + series(chart.bars, [](const Bar& b) { return wire(b.open); }) +
            ",\"high\":" + series(chart.bars, [](const Bar& b) { return wire(b.high); }) +
            ",\"low\":" + series(chart.bars, [](const Bar& b) { return wire(b.low); }) +
            ",\"close\":" + series(chart.bars, [](const Bar& b) { return wire(b.close); }) +
            ",\"volume\":" + series(chart.bars, [](const Bar& b) { return std::to_string(b.volume); }) +
            "}],\"adjclose\":[{\"adjclose\":" + series(chart.bars, [](const Bar& b) { return wire(b.adjClose); }) +
            "}]}}],\"error\":null}}";
    return json(request, "HTTP/1.1 200 OK", body);
}

} // namespace

std::vector<Route> yahooChartRoutes()
{
    return {
        {"GET", "/v8/finance/chart/", nullptr, chart},
    };
}

} // namespace standin
