#pragma once

#include <array>
#include <chrono>
#include <string>

namespace pelmora {

// The user's regional date and number conventions, as plain text so that the
// conversions can use them without a window toolkit.
struct RegionalSettings {
    // Letters as in "M/d/yyyy" or "dd.MM.yyyy": d/dd day, M/MM month, yyyy year.
    std::string shortDatePattern = "M/d/yyyy";
    char dateSeparator = '/';
    char decimalSeparator = '.';
    // Short month names, January first, in UTF-8 as the locale gives them.
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

// A two-digit year ("yy") would read 6/21/13 as 1913, so it becomes "yyyy";
// every other letter stays as it is.
std::string widenTwoDigitYear(const std::string& pattern);

// The first character of the pattern that is not a date letter; '/' when there is none.
char dateSeparatorOf(const std::string& pattern);

// Day as two digits, the locale's short month name, four-digit year: "05Mar2024".
std::string formatDayMonthYear(const RegionalSettings& settings,
                               std::chrono::year_month_day date);

} // namespace pelmora
