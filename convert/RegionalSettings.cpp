/*
 * Works on date patterns and dates with plain string handling, taking the month names from the
 * settings passed in.
 */
#include "RegionalSettings.h"

#include <cstdio>

namespace pelmora {

std::string widenTwoDigitYear(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size() + 2);
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != 'y') {
            out += pattern[i++];
            continue;
        }
        std::size_t run = 0;
        while (i + run < pattern.size() && pattern[i + run] == 'y')
            ++run;
        // A single "y" is widened as well, while a run of three or more keeps its length.
        out.append(run <= 2 ? 4 : run, 'y');
        i += run;
    }
    return out;
}

char dateSeparatorOf(const std::string& pattern)
{
    // Blanks are passed over, so "d. M. yyyy" gives '.'.
    for (char c : pattern) {
        if (c != 'd' && c != 'M' && c != 'y' && c != ' ')
            return c;
    }
    return '/';
}

std::string formatDayMonthYear(const RegionalSettings& settings, std::chrono::year_month_day date)
{
    char day[3];
    std::snprintf(day, sizeof day, "%02u", unsigned(date.day()) % 100);
    char year[12];
    std::snprintf(year, sizeof year, "%04d", int(date.year()));
    unsigned month = unsigned(date.month());
    // A month outside 1 to 12 gets an empty name instead of an index past the array.
    const std::string& name =
        (month >= 1 && month <= 12) ? settings.shortMonthNames[month - 1] : std::string();
    return std::string(day) + name + year;
}

} // namespace pelmora
