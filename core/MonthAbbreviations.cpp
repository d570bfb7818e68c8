/*
 * Converts both ways through one table whose index is the month less one, so 3 gives "Mar" and
 * "Mar" gives 3.
 */
#include "MonthAbbreviations.h"

#include <array>

namespace pelmora {

namespace {
constexpr std::array<std::string_view, 12> Abbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

std::string_view monthAbbreviation(int month)
{
    // The range test comes first because the table has no entry for 0 or 13.
    return month >= 1 && month <= 12 ? Abbreviations[std::size_t(month - 1)] : std::string_view();
}

int monthOfAbbreviation(std::string_view text)
{
    for (std::size_t i = 0; i < Abbreviations.size(); ++i)
        if (Abbreviations[i] == text)
            return int(i) + 1;
    return 0;
}

} // namespace pelmora
