#pragma once

#include "CalendarDate.h"

#include <string>

// Deterministic, realistic-looking market data for any ticker: the same ticker and
// day always give the same prices.
namespace standin {

// The Yahoo table for the business days from start to end, newest first, with the
// header "Date,Open,High,Low,Close,Volume,Adj Close" and LF line ends.
std::string yahooTable(const std::string& symbol, const pelmora::CivilDate& start,
                       const pelmora::CivilDate& end);

// The company name the lookup answers with.
std::string companyName(const std::string& symbol);

} // namespace standin
