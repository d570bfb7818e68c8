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
