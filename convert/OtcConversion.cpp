#include "OtcConversion.h"

#include "NumberText.h"
#include "SplitToList.h"

namespace pelmora {

namespace {

// The record is comma-separated, so a thousands separator left in a value would shift
// every column after it. A value of separators alone would leave an empty field, which
// shifts them just the same: the line breaks the rules.
void appendUngrouped(std::string& out, std::string_view value)
{
    out += ',';
    const std::size_t start = out.size();
    for (char c : value)
        if (c != ',')
            out += c;
    if (out.size() == start)
        throw BadLine("a value of thousands separators alone");
}

} // namespace

std::string OtcFormat::headerLine(const ConversionContext&) const
{
    return "Date,Open,High,Low,Close,Volume";
}

CivilDate OtcFormat::readDate(std::string_view field) const
{
    // Month, day and year: the first three non-empty pieces between "/".
    std::string_view parts[3];
    std::size_t found = 0;
    forEachPiece(field, "/", [&](std::string_view piece) {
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
    const auto date = makeDate(numbers[2], numbers[0], numbers[1]);
    if (!date)
        throw BadLine("no such day");
    return *date;
}

bool OtcFormat::recordFields(const Fields& fields, const CivilDate&, const LineState&,
                             const ConversionContext&, std::string& out) const
{
    const std::string_view volume = fieldAt(fields, 6);
    // A day without trades has "-" for its prices: the close stands for all four.
    const bool mend = fieldAt(fields, 2) == "-" || fieldAt(fields, 3) == "-" || fieldAt(fields, 4) == "-";
    for (std::size_t number = 2; number <= 5; ++number)
        appendUngrouped(out, fieldAt(fields, mend ? 5 : number));
    appendUngrouped(out, volume);
    return true;
}

bool ConvertOtc(const std::string& inputPath, const ConversionContext& context)
{
    static const OtcFormat otc;
    return convertWith(otc, inputPath, context);
}

} // namespace pelmora
