#pragma once

#include "CalendarDate.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
std::string formatDayMonthYear(const RegionalSettings& settings, std::chrono::year_month_day date);

// The user's short-date pattern, ready to write and read dates with.
class ShortDateFormat {
public:
    explicit ShortDateFormat(const RegionalSettings& settings);

    void append(std::string& out, const CivilDate& date) const;
    // The parts in the pattern's order, split at the date separator, each a number (or
    // the month's name where the pattern names it); a year of one or two digits falls
    // in the current century. Nothing that is not a real calendar date is accepted.
    std::optional<CivilDate> parse(std::string_view text) const;

private:
    enum class Part { Literal, Day, Day2, Month, Month2, MonthName, Year2, Year4 };
    struct Token {
        Part part;
        std::string text;
    };
    std::vector<Token> m_tokens;
    std::vector<Part> m_order; // day, month and year parts as they stand in the pattern
    char m_separator;
    std::array<std::string, 12> m_monthNames;
};

} // namespace pelmora
