// EODHD's end-of-day prices: JSON, oldest day first, for a key sent as api_token=KEY.
// Any key is taken but one that starts with "refused" (401, the service's plain
// "Unauthenticated") or "forbidden" (403); QUOTA is told the day's quota is used up
// (402), DELISTED is not found, NOTRADES has no days.
#include "Faults.h"
#include "Market.h"
#include "Routes.h"

#include <cctype>

namespace standin {

namespace {

// The refusals for key, quota and symbol go out as HTML text, while answers about the query and
// the prices are JSON.
Response text(const char* statusLine, const char* body)
{
    return {statusLine, "text/html; charset=UTF-8", "", body};
}

// The checks run in a fixed order: key, symbol, query, then the broken answer. A refused key
// therefore gets 401 even when it asks for QUOTA, and QUOTA gets 402 even with a malformed query.
Response prices(const Request& request)
{
    auto field = [&](const char* name) {
        const auto found = request.query.find(name);
        // A parameter that is not in the query reads as empty, so a missing key is refused like a
        // bad one.
        return found == request.query.end() ? std::string() : found->second;
    };
    const std::string key = field("api_token");
    if (key.empty() || key.rfind("refused", 0) == 0)
        return text("HTTP/1.1 401 Unauthorized", "Unauthenticated");
    if (key.rfind("forbidden", 0) == 0)
        return text("HTTP/1.1 403 Forbidden", "Forbidden");
    std::string symbol = request.symbol;
    // The cast matters because toupper is undefined for negative char values. Upper-casing lets
    // "quota" match the names below.
    for (char& c : symbol)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The second test accepts a suffix after a dot, as in QUOTA.US, without catching a longer name
    // such as QUOTAX.
    if (symbol == "QUOTA" || symbol.rfind("QUOTA.", 0) == 0)
        return text("HTTP/1.1 402 Payment Required", "You exceeded your daily API requests limit.");
    if (symbol == "DELISTED" || symbol.rfind("DELISTED.", 0) == 0)
        return text("HTTP/1.1 404 Not Found", "Ticker Not Found.");

    // Both days must parse before they are dereferenced further down.
    const std::optional<Day> start = isoDay(field("from"));
    const std::optional<Day> end = isoDay(field("to"));
    if (!start || !end || field("fmt") != "json" || field("period") != "d")
        return {"HTTP/1.1 400 Bad Request", "application/json", "",
                "{\"error\":\"this stand-in answers from=YYYY-MM-DD&to=YYYY-MM-DD&period=d&fmt=json\"}"};
    // The status is a plain 200, so only parsing reveals the trouble: the array breaks off inside
    // its first object, and February 30 does not exist.
    if (request.fault == Fault::Broken)
        return {"HTTP/1.1 200 OK", "application/json", "", "[{\"date\":\"2013-02-30\",\"open\":1"};

    // An end date in the future is cut back to today, so no prices are made for days still to
    // come.
    const Day last = std::chrono::sys_days{*end} < std::chrono::sys_days{todayUtc()} ? *end : todayUtc();
    const bool none = symbol == "NOTRADES" || symbol.rfind("NOTRADES.", 0) == 0;
    std::vector<Quote> days = none ? std::vector<Quote>() : quotes(symbol, *start, last);
    std::string body = "[";
    // Walked from back to front to put the oldest day first. The comma goes before each object but
    // the first, so a list without days comes out as "[]".
    for (auto q = days.rbegin(); q != days.rend(); ++q) {
        auto price = [](double v) { return numberText(v, 4, false); };
        body += std::string(q == days.rbegin() ? "" : ",") + "{\"date\":\"" + isoText(q->day) +
                "\",\"open\":" + price(q->open) + ",\"high\":" + price(q->high) + ",\"low\":" + price(q->low) +
                ",\"close\":" + price(q->close) + ",\"adjusted_close\":" + price(q->adjustedClose) +
                ",\"volume\":" + std::to_string(q->volume) + "}";
    }
    return {"HTTP/1.1 200 OK", "application/json", "", body + "]"};
}

} // namespace

std::vector<Route> eodhdRoutes()
{
    return {
        {"GET", "/api/eod/", nullptr, prices},
    };
}

} // namespace standin
