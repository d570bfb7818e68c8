#pragma once

#include <cstdint>
#include <optional>

namespace pelmora {

// A calendar day without a time. The day number counts days since 30 December 1899,
// the epoch of the MetaStock record file.
struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Year 1 to 9999, month 1 to 12, day within that month.
bool isValidDate(int year, int month, int day);
std::optional<CivilDate> makeDate(int year, int month, int day);

std::int64_t dayNumber(const CivilDate& date);
CivilDate dateOfDayNumber(std::int64_t days);

} // namespace pelmora
