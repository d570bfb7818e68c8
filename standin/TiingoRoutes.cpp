// Tiingo's end-of-day prices: JSON, oldest day first, for a key sent as
// "Authorization: Token KEY". Any key is taken but one that starts with "refused" (401)
// or "forbidden" (403); QUOTA is told the allowance is used up, DELISTED is not found,
// NOTRADES has no days.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <cctype>

namespace standin {

namespace {

// The text goes into the JSON unescaped, so it must hold no quotes or backslashes.
Response detail(const char* statusLine, const std::string& text)
{
    return {statusLine, "application/json", "", "{\"detail\":\"" + text + "\"}"};
}

// The key of the Authorization field ("Token KEY"), or empty.
std::string keyOf(const Request& request)
{
    for (std::size_t i = 1; i < request.lines.size(); ++i) {
        const std::string& line = request.lines[i];
        // The field name is compared in lower case, as HTTP field names ignore case; the value is
        // taken from the untouched line.
        std::string name = line.substr(0, line.find(':'));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name != "authorization")
            continue;
        // The minimum keeps substr in range when the line has no colon and the name is the whole
        // line; the key is then empty.
        const std::string value = line.substr(std::min(line.size(), name.size() + 1));
        const std::size_t token = value.find("Token ");
        return token == std::string::npos ? std::string() : value.substr(token + 6);
    }
    return {};
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

Response prices(const Request& request)
{
    // The checks run in a fixed order: key, ticker, dates, format, fault. A refused key therefore
    // gets its 401 even when the dates are wrong too.
    const std::string key = keyOf(request);
    if (key.empty())
        return detail("HTTP/1.1 401 Unauthorized", "Authentication credentials were not provided.");
    if (key.rfind("refused", 0) == 0)
        return detail("HTTP/1.1 401 Unauthorized", "Invalid token.");
    if (key.rfind("forbidden", 0) == 0)
        return detail("HTTP/1.1 403 Forbidden", "You do not have permission to access the End-of-Day API");
    // Upper case makes "quota" and "QUOTA" act alike.
    const std::string symbol = upper(request.symbol);
    if (symbol == "QUOTA")
        return detail("HTTP/1.1 429 Too Many Requests",
                      "Error: You have run over your hourly request allocation. Please upgrade at "
                      "https://api.tiingo.com/pricing to have your limits increased.");
    if (symbol == "DELISTED")
        return detail("HTTP/1.1 404 Not Found", "Error: Ticker '" + symbol + "' not found");

    // A missing field reads as empty text, so the checks below need no separate case for it.
    auto field = [&](const char* name) {
        const auto found = request.query.find(name);
        return found == request.query.end() ? std::string() : found->second;
    };
    const std::optional<Day> start = isoDay(field("startDate"));
    const std::optional<Day> end = isoDay(field("endDate"));
    if (!start || !end)
        return detail("HTTP/1.1 400 Bad Request", "Error: startDate and endDate must be YYYY-MM-DD");
    if (field("format") != "json" || field("resampleFreq") != "daily")
        return detail("HTTP/1.1 400 Bad Request", "Error: this stand-in answers format=json&resampleFreq=daily");
    // A date that does not exist, in JSON that breaks off before the value of "close".
    if (request.fault == Fault::Broken)
        return {"HTTP/1.1 200 OK", "application/json", "", "[{\"date\":\"2013-02-30T00:00:00.000Z\",\"close\":"};

    // An end in the future is cut back to today, so no prices are given for days still to come.
    const Day last = std::chrono::sys_days{*end} < std::chrono::sys_days{todayUtc()} ? *end : todayUtc();
    std::vector<Quote> days = symbol == "NOTRADES" ? std::vector<Quote>() : quotes(symbol, *start, last);
    std::string body = "[";
    // quotes gives the newest day first, so walking backwards puts the oldest first. With no days
    // the loop is skipped and the body is "[]".
    for (auto q = days.rbegin(); q != days.rend(); ++q) {
        // Adjusted for the dividends after the day, as the adjusted close is.
        const double ratio = q->adjustedClose / q->close;
        auto price = [](double v) { return numberText(v, 2, true); };
        auto adjusted = [&](double v) { return numberText(v * ratio, 10, true); };
        body += std::string(q == days.rbegin() ? "" : ",") + "{\"date\":\"" + isoText(q->day) +
                "T00:00:00.000Z\",\"close\":" + price(q->close) + ",\"high\":" + price(q->high) +
                ",\"low\":" + price(q->low) + ",\"open\":" + price(q->open) +
                ",\"volume\":" + std::to_string(q->volume) + ",\"adjClose\":" + adjusted(q->close) +
                ",\"adjHigh\":" + adjusted(q->high) + ",\"adjLow\":" + adjusted(q->low) +
                ",\"adjOpen\":" + adjusted(q->open) + ",\"adjVolume\":" + std::to_string(q->volume) +
                ",\"divCash\":0.0,\"splitFactor\":1.0}";
    }
    return {"HTTP/1.1 200 OK", "application/json", "", body + "]"};
}

} // namespace

std::vector<Route> tiingoRoutes()
{
    // The null field tells the server to take the ticker from between the two path parts.
    return {
        {"GET", "/tiingo/daily/", nullptr, prices, "/prices"},
    };
}

} // namespace standin
