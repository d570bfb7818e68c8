#pragma once

#include "CalendarDate.h"
#include "ConversionContext.h"

#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// One day of a converted quote table, its values as the conversion wrote them.
struct ConvertedDay {
    CivilDate date;
    std::string open, high, low, close, volume;
};

// A table holds no more days than a MetaStock price file can, so a run's tables stay
// small in memory whatever a service sends.
inline constexpr std::size_t MaxConvertedDays = 65534;

// Reads a table a conversion wrote (Date,Open,High,Low,Close,Volume, the dates in the
// regional short-date form it was written in), in its own order. Nothing when a line
// breaks that form or the table is longer than MaxConvertedDays; problem says why.
std::optional<std::vector<ConvertedDay>> readConvertedTable(const std::string& path, const RegionalSettings& regional,
                                                            std::string& problem);

// The ticker and the company name a download's name carries: "IBM = International
// Business Machines Corp.csv" gives IBM and the name; "CON_.csv" gives CON and none.
struct TickerAndName {
    std::string ticker;
    std::string name;
};
TickerAndName tickerAndNameOf(const std::string& path);

} // namespace pelmora
