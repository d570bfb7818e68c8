#include "YahooConversion.h"

#include "NumberText.h"
#include "SplitToList.h"

namespace pelmora {

std::string YahooFormat::headerLine(const ConversionContext& context) const
{
    return context.saveAdjClose ? "Date,AdjClose,Volume" : "Date,Open,High,Low,Close,Volume";
}

CivilDate YahooFormat::readDate(std::string_view field) const
{
    // The first three non-empty pieces between "-", as SplitToList gives them.
    std::string_view parts[3];
    std::size_t found = 0;
    forEachPiece(field, "-", [&](std::string_view piece) {
        if (found < 3)
            parts[found++] = piece;
    });
    if (found < 3)
        throw BadLine("date without three parts");
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = parseInteger(parts[i]);
        if (!value || *value < 0 || *value > 99999)
            throw BadLine("date part is not a number");
        numbers[i] = int(*value);
    }
    const auto date = makeDate(numbers[0], numbers[1], numbers[2]);
    if (!date)
        throw BadLine("no such day");
    return *date;
}

bool YahooFormat::recordFields(const Fields& fields, const CivilDate& date,
                               const LineState& state, const ConversionContext& context,
                               std::string& out) const
{
    // The first day is sometimes sent twice; only its first line counts.
    if (date == state.firstDate && !state.isFirstDateLine)
        return false;
    auto add = [&](std::size_t number) {
        out += ',';
        out += fieldAt(fields, number);
    };
    if (context.saveAdjClose) {
        add(7);
        add(6);
    } else {
        for (std::size_t number = 2; number <= 6; ++number)
            add(number);
    }
    return true;
}

bool ConvertYahoo(const std::string& inputPath, const ConversionContext& context)
{
    static const YahooFormat yahoo;
    return convertWith(yahoo, inputPath, context);
}

} // namespace pelmora
