/*
 * Computes market data from hashes of the ticker and the day instead of storing it. quotes lays
 * small daily variations over a smooth curve and then applies the splits known for the ticker.
 * Those splits are the only state that changes: splitHistory adds to them, clearSplits empties
 * them and quotes reads them, all under one mutex.
 */
#include "Market.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace standin {

namespace {

// Scrambles a number so that neighbouring inputs, such as two days in a row, give unrelated bits.
// Different inputs give different results, and unsigned overflow simply wraps.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

double unit(std::uint64_t x)
{
    // A double holds 53 bits exactly, so the top 53 are kept. The result is at least 0 and always
    // below 1.
    return double(mix(x) >> 11) / double(1ULL << 53);
}

} // namespace

std::uint64_t hashOf(std::string_view text)
{
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (const unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

std::uint64_t hashOf(std::string_view text, std::int64_t number)
{
    return mix(hashOf(text) ^ std::uint64_t(number));
}

std::string isoText(Day day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()), unsigned(day.day()));
    return text;
}

std::optional<Day> isoDay(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Checked before atoi, which would otherwise accept signs and blanks.
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const Day day{std::chrono::year{std::atoi(text.substr(0, 4).c_str())},
                  std::chrono::month{unsigned(std::atoi(text.substr(5, 2).c_str()))},
                  std::chrono::day{unsigned(std::atoi(text.substr(8, 2).c_str()))}};
    // Turns away well-formed text that names no real day, such as 2013-02-30.
    return day.ok() ? std::optional<Day>(day) : std::nullopt;
}

Day todayUtc()
{
    return Day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
}

std::string numberText(double value, int places, bool pointZero)
{
    const double scale = std::pow(10.0, places);
    char text[64];
    // With 2 places, 12.346 becomes 1235 / 100 and is written 12.35. A plain 12 has no point, so
    // pointZero makes it 12.0; a text in exponent form is left alone.
    const auto written = std::to_chars(text, text + sizeof text, std::round(value * scale) / scale);
    std::string out(text, written.ptr);
    if (pointZero && out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

std::string companyName(const std::string& symbol)
{
    // Names that exercise the cleaning: commas, dots, "&amp;", "Corporation", slashes.
    static const std::map<std::string, std::string> names = {
        {"IBM", "International Business Machines Corporation"},
        {"MSFT", "Microsoft Corporation"},
        {"^GSPC", "S&amp;P 500"},
        {"BRK.B", "Berkshire Hathaway Inc."},
        {"AAPL", "Apple Inc."},
        {"VOW.DE", "Volkswagen AG"},
        {"BP.L", "BP p.l.c."},
        {"EURUSD=X", "EUR/USD"},
        {"YHOO", "Yahoo! Inc."},
        {"UG.PA", "Peugeot S.A."},
        {"CP.TO", "Canadian Pacific Railway Limited"},
    };
    const auto found = names.find(symbol);
    return found != names.end() ? found->second : symbol + " Holdings, Incorporated";
}

namespace {

struct Split {
    std::string symbol;
    std::chrono::sys_days day;
    int ratio;
};

std::mutex splitsMutex;
std::vector<Split> splits;

} // namespace

void splitHistory(const std::string& symbol, Day day, int ratio)
{
    const std::lock_guard<std::mutex> lock(splitsMutex);
    splits.push_back({symbol, std::chrono::sys_days{day}, ratio});
}

void clearSplits()
{
    const std::lock_guard<std::mutex> lock(splitsMutex);
    splits.clear();
}

std::vector<Quote> quotes(const std::string& symbol, Day start, Day end, bool everyDay)
{
    std::vector<Split> ofSymbol;
    {
        // The matching splits are copied, so the lock is not held while the days are computed.
        const std::lock_guard<std::mutex> lock(splitsMutex);
        for (const Split& split : splits)
            if (split.symbol == symbol)
                ofSymbol.push_back(split);
    }
    using namespace std::chrono;
    std::vector<Quote> out;
    if (!start.ok() || !end.ok())
        return out;
    const std::uint64_t seed = hashOf(symbol);
    const double base = 20.0 + 300.0 * unit(seed);
    const bool paysDividends = seed % 3 != 0;
    const sys_days first{start};
    const sys_days last{end};
    // Runs backwards to give the newest day first. A start after end gives an empty result.
    for (sys_days d = last; d >= first; d -= days{1}) {
        const weekday wd{d};
        if (!everyDay && (wd == Saturday || wd == Sunday))
            continue;
        const std::int64_t n = d.time_since_epoch().count();
        const auto key = std::uint64_t(n);
        // A slow swing plus a daily wobble, the same for a day whatever range is asked.
        const double t = double(n);
        // The two swings add up to at most 33 percent either way, so the level stays above zero.
        const double level = base * (1.0 + 0.25 * std::sin(t / 97.0 + double(seed % 100)) + 0.08 * std::sin(t / 13.0));
        Quote q;
        q.day = year_month_day{d};
        q.open = level * (1.0 + 0.01 * (unit(seed ^ key) - 0.5));
        q.close = level * (1.0 + 0.02 * (unit(seed + key * 7) - 0.5));
        // The high is built up from the larger of open and close and the low down from the
        // smaller, so the four prices are always consistent.
        q.high = std::max(q.open, q.close) * (1.0 + 0.01 * unit(seed * 3 + key));
        q.low = std::min(q.open, q.close) * (1.0 - 0.01 * unit(seed * 5 + key));
        q.volume = 500000 + (long long)(unit(seed * 11 + key) * 20000000.0);
        // Counted back from the requested end, so adjustedClose depends on the range while the
        // other fields do not. The extra 0.5 keeps it below the close even on the last day, at
        // about 98.7 percent.
        const double years = double((last - d).count()) / 365.0;
        q.adjustedClose = paysDividends ? q.close * std::pow(0.975, years + 0.5) : q.close;
        for (const Split& split : ofSymbol) {
            // The split day itself already has the new price. Several later splits multiply:
            // ratios of 2 and 3 divide an earlier price by 6.
            if (d >= split.day)
                continue;
            for (double* price : {&q.open, &q.high, &q.low, &q.close, &q.adjustedClose})
                *price /= split.ratio;
            q.volume *= split.ratio;
        }
        out.push_back(q);
    }
    return out;
}

} // namespace standin
