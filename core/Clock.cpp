/*
 * Gives the current date in the system's local time zone, unless setToday has fixed one for the
 * whole process.
 */
#include "Clock.h"

#include "Platform.h"

#include <ctime>

namespace pelmora {
namespace {
std::optional<std::chrono::year_month_day> fixedToday;
}

std::chrono::year_month_day Clock::today()
{
    if (fixedToday)
        return *fixedToday;
    const std::tm local = platform::localTime(std::time(nullptr));
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{unsigned(local.tm_mon + 1)},
                                       std::chrono::day{unsigned(local.tm_mday)}};
}

void Clock::setToday(std::optional<std::chrono::year_month_day> date)
{
    fixedToday = date;
}

} // namespace pelmora
