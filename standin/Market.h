#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The stand-in's one hash: the same text (a ticker), and number (a day, a month), always
// give the same well-spread bits.
std::uint64_t hashOf(std::string_view text);
std::uint64_t hashOf(std::string_view text, std::int64_t number);

// The business days from start to end, newest first; with everyDay, weekends too (a
// market that never closes).
std::vector<Quote> quotes(const std::string& symbol, Day start, Day end, bool everyDay = false);

// A day written 2013-06-21, and back; empty for any other text or no such day.
std::string isoText(Day day);
std::optional<Day> isoDay(const std::string& text);
// The stand-in's own today, in UTC: no service knows a later day.
Day todayUtc();
// A number as a service's JSON writes it: the value rounded to places decimals, in its
// shortest text; with pointZero a whole number keeps ".0" (12.0), as Python writes it.
std::string numberText(double value, int places, bool pointZero);

// From now on the history of symbol takes in a split on day: every price before it is
// divided by ratio and every volume multiplied, as a service re-adjusts its past after a
// split, so that two runs of a test can see the past change. Any thread may call it.
void splitHistory(const std::string& symbol, Day day, int ratio);
void clearSplits();

// The company name a lookup answers with.
std::string companyName(const std::string& symbol);

} // namespace standin
