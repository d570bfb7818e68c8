#pragma once

#include <chrono>
#include <string>
#include <vector>

// Deterministic, realistic-looking market data for any ticker: the same ticker and
// day always give the same prices. The stand-in keeps its own calendar, so that it
// never shares a mistake with the program it answers.
namespace standin {

using Day = std::chrono::year_month_day;

struct Quote {
    Day day;
    double open, high, low, close;
    long long volume;
    double adjustedClose; // below the close for dividend payers
};

// The business days from start to end, newest first; with everyDay, weekends too (a
// market that never closes).
std::vector<Quote> quotes(const std::string& symbol, Day start, Day end, bool everyDay = false);

// The company name a lookup answers with.
std::string companyName(const std::string& symbol);

} // namespace standin
