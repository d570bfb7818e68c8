#include "MsnConversion.h"

#include "NumberText.h"
#include "SplitToList.h"

#include <charconv>

namespace pelmora {

std::string MsnFormat::headerLine(const ConversionContext&) const
{
    return "Date,Open,High,Low,Close,Volume";
}

CivilDate MsnFormat::readDate(std::string_view field) const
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

namespace {

// A price in exponent form, read with the user's decimal separator and written with
// two decimals. The point is always "." as in every other value of the record: a ","
// would split the price in two fields of the comma-separated file.
void appendTwoDecimals(std::string& out, std::string_view field, char decimalSeparator)
{
    const auto value = parseFloat(field, decimalSeparator);
    if (!value)
        throw BadLine("price is not a number");
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed, 2);
    if (written.ec != std::errc())
        throw BadLine("price too large");
    out.append(buffer, std::size_t(written.ptr - buffer));
}

} // namespace

bool MsnFormat::recordFields(const Fields& fields, const CivilDate&, const LineState&,
                             const ConversionContext& context, std::string& out) const
{
    // A day without an open, high or low is left out, though its date still counts for
    // the order of the file.
    for (std::size_t number = 2; number <= 4; ++number)
        if (fieldAt(fields, number) == "0")
            return false;
    const bool exponentForm = fieldAt(fields, 2).find("e+") != std::string_view::npos;
    for (std::size_t number = 2; number <= 5; ++number) {
        out += ',';
        if (exponentForm)
            appendTwoDecimals(out, fieldAt(fields, number), context.regional.decimalSeparator);
        else
            out += fieldAt(fields, number);
    }
    out += ',';
    out += fieldAt(fields, 6);
    return true;
}

bool ConvertMsn(const std::string& inputPath, const ConversionContext& context)
{
    static const MsnFormat msn;
    return convertWith(msn, inputPath, context);
}

} // namespace pelmora
