#include "MetaStockText.h"

#include "NumberText.h"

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

} // namespace pelmora
