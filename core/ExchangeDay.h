#pragma once

#include "CalendarDate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

// The calendar day it is at a place at the given instant (seconds since 1 January 1970,
// UTC), by the system's time zone database and the place's IANA name, such as
// "America/New_York" or "Australia/Sydney". It follows the place's daylight-saving
// rules of that day, not today's. Empty for a name the database does not know, or an
// instant outside the years 1900 to 2199.
std::optional<CivilDate> localDayAt(std::int64_t unixSeconds, const std::string& zoneName);

} // namespace pelmora
