/*
 * Writes and reads the month/day/year dates of the MetaStock text files. The short form loses the
 * century when written, and reading restores it from the current year, so a short date more than
 * 99 years old does not survive the round trip.
 */
#include "MetaStockText.h"

#include "Clock.h"
#include "NumberText.h"
#include "SplitToList.h"

#include <vector>

namespace pelmora {

namespace {
void appendTwoDigits(std::string& out, int value)
{
    out += char('0' + value / 10 % 10);
    out += char('0' + value % 10);
}
} // namespace

void appendMetaStockDate(std::string& out, const CivilDate& date, bool longForm)
{
    if (longForm) {
        appendWhole(out, std::uint64_t(date.month));
        out += '/';
        appendWhole(out, std::uint64_t(date.day));
        out += '/';
        // Four digits at least: the year 20 is 0020, which no reader takes for 2020.
        for (int below = 1000; below > 1 && date.year < below; below /= 10)
            out += '0';
        appendWhole(out, std::uint64_t(date.year));
        return;
    }
    appendTwoDigits(out, date.month);
    out += '/';
    appendTwoDigits(out, date.day);
    out += '/';
    appendTwoDigits(out, date.year % 100);
}

std::optional<CivilDate> readMetaStockDate(std::string_view text)
{
    std::vector<std::string_view> parts;
    splitToList(text, "/", parts);
    if (parts.size() != 3)
        return std::nullopt;
    const auto month = parseInteger(parts[0]);
    const auto day = parseInteger(parts[1]);
    auto year = parseInteger(parts[2]);
    if (!month || !day || !year)
        return std::nullopt;
    // The length of the text decides, not its value, so 0020 stays the year 20. Were this year
    // 2025, 25 would give 2025, while 26 would first give 2026 and then drop to 1926.
    if (parts[2].size() == 2) {
        const int thisYear = int(Clock::today().year());
        *year += thisYear / 100 * 100;
        if (*year > thisYear)
            *year -= 100;
    }
    // The ranges are checked before the values are cast to int for makeDate.
    if (*year < 1 || *year > 9999 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return makeDate(int(*year), int(*month), int(*day));
}

} // namespace pelmora
