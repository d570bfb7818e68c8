#include "Market.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace standin {

namespace {

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hashOf(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

double unit(std::uint64_t x)
{
    return double(mix(x) >> 11) / double(1ULL << 53);
}

} // namespace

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

std::string yahooTable(const std::string& symbol, const pelmora::CivilDate& start,
                       const pelmora::CivilDate& end)
{
    const std::uint64_t seed = hashOf(symbol);
    const double base = 20.0 + 300.0 * unit(seed);
    const bool paysDividends = seed % 3 != 0;
    std::string out = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    const std::int64_t first = pelmora::dayNumber(start);
    char line[160];
    for (std::int64_t day = pelmora::dayNumber(end); day >= first; --day) {
        if ((day % 7 + 7) % 7 <= 1) // day 0 (30 December 1899) was a Saturday
            continue;
        // A slow swing plus a daily wobble, the same for a day whatever range is asked.
        const double t = double(day);
        const double level = base * (1.0 + 0.25 * std::sin(t / 97.0 + double(seed % 100)) +
                                     0.08 * std::sin(t / 13.0));
        const double open = level * (1.0 + 0.01 * (unit(seed ^ std::uint64_t(day)) - 0.5));
        const double close = level * (1.0 + 0.02 * (unit(seed + std::uint64_t(day) * 7) - 0.5));
        const double high = std::max(open, close) * (1.0 + 0.01 * unit(seed * 3 + std::uint64_t(day)));
        const double low = std::min(open, close) * (1.0 - 0.01 * unit(seed * 5 + std::uint64_t(day)));
        const long volume = 500000 + long(unit(seed * 11 + std::uint64_t(day)) * 20000000.0);
        // Dividends paid over the years leave the adjusted close below the close.
        const double years = double(pelmora::dayNumber(end) - day) / 365.0;
        const double adjusted = paysDividends ? close * std::pow(0.975, years + 0.5) : close;
        const pelmora::CivilDate date = pelmora::dateOfDayNumber(day);
        const int n = std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%ld,%.2f\n",
                                    date.year, date.month, date.day, open, high, low, close, volume,
                                    adjusted);
        out.append(line, std::size_t(n));
    }
    return out;
}

} // namespace standin
