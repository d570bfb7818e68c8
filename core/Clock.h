#pragma once

#include <chrono>
#include <optional>

namespace pelmora {

// The one source of "today" for the whole program: date ranges, start-date bounds
// and the update file name all follow it, and tests pin it.
class Clock {
public:
    static std::chrono::year_month_day today();
    // A set date wins over the system's until it is cleared with std::nullopt.
    static void setToday(std::optional<std::chrono::year_month_day> date);
};

} // namespace pelmora
