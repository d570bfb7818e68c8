/*
 * Finds the calendar day at a place through the date library's time zone database, giving nothing
 * when the instant or the zone cannot be used.
 */
#include "ExchangeDay.h"

#include <date/tz.h>

namespace pelmora {

std::optional<CivilDate> localDayAt(std::int64_t unixSeconds, const std::string& zoneName)
{
    constexpr std::int64_t From1900 = -2208988800; // 1900-01-01T00:00:00Z
    constexpr std::int64_t Upto2200 = 7258118400;  // 2200-01-01T00:00:00Z
    if (unixSeconds < From1900 || unixSeconds >= Upto2200)
        return std::nullopt;
    const date::time_zone* zone = nullptr;
    try {
        zone = date::locate_zone(zoneName);
    } catch (const std::exception&) {
        return std::nullopt; // an unknown name, or no zone files on this system
    }
    const date::local_seconds local = zone->to_local(date::sys_seconds{std::chrono::seconds{unixSeconds}});
    // Floor, not truncation, keeps instants before 1970 on their own day. 01:00 UTC on 5 March
    // 2024 is 20:00 on 4 March in New York, so the 4th results.
    const date::year_month_day day{date::floor<date::days>(local)};
    return makeDate(int(day.year()), int(unsigned(day.month())), int(unsigned(day.day())));
}

} // namespace pelmora
