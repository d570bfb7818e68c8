/*
 * Checks calendar dates and converts them to and from day numbers by arithmetic alone, without
 * loops or time zones. dayNumber and dateOfDayNumber are inverses for valid dates and share the
 * same epoch; neither checks its input, so dates from outside go through makeDate first.
 */
#include "CalendarDate.h"

namespace pelmora {

namespace {

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1 March of year 0 to the given date (Howard Hinnant's civil calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the counted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Taking off 719468 moves the zero to 1 January 1970; less the epoch of -25569, dayNumber
    // gives that day 25569.
    return era * 146097 + std::int64_t(doe) - 719468;
}

const std::int64_t epoch = daysFromCivil(1899, 12, 30);

} // namespace

bool isValidDate(int year, int month, int day)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int length = lengths[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    return day <= length;
}

std::optional<CivilDate> makeDate(int year, int month, int day)
{
    if (!isValidDate(year, month, day))
        return std::nullopt;
    return CivilDate{year, month, day};
}

std::int64_t dayNumber(const CivilDate& date)
{
    return daysFromCivil(date.year, unsigned(date.month), unsigned(date.day)) - epoch;
}

CivilDate dateOfDayNumber(std::int64_t days)
{
    std::int64_t z = days + epoch + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Months count from March as 0, so 10 and 11 are January and February, and the year goes up by
    // one for them.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{int(y + (m <= 2)), int(m), int(d)};
}

} // namespace pelmora
