#pragma once

#include "ConversionContext.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pelmora {

// The days of an answer, each day's record (",open,high,low,close,volume" and what else
// the output takes, as the record is written) by its day number.
using DayRecords = std::map<std::int64_t, std::string>;

// The table that the chart and keyed conversions go through lies beside the download,
// named the download's name and this; it goes when the conversion ends.
inline constexpr std::string_view DayTableSuffix = ".table";

// Writes days as a table of the Yahoo form ("Date" and one line per day, newest first,
// dates as 2013-06-21) and converts it the way of a Yahoo table into the download's
// result. False when the table cannot be written (noted with its cause) or the
// conversion fails.
bool convertDayTable(const std::string& inputPath, const DayRecords& days, const ConversionContext& context);

} // namespace pelmora
