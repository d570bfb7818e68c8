#include "MsnConversion.h"

#include "NumberText.h"
#include "SplitToList.h"

#include <charconv>

namespace pelmora {

std::string MsnFormat::headerLine(const ConversionContext&) const
{
    return std::string(QuoteHeader);
}

CivilDate MsnFormat::readDate(std::string_view field) const
{
    const auto parts = dateParts(field, "/");
    return realDate(datePartNumber(parts[2]), datePartNumber(parts[0]), datePartNumber(parts[1]));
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

bool MsnFormat::recordFields(const Fields& fields, const CivilDate&, const LineState&, const ConversionContext& context,
                             std::string& out) const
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

bool convertMsn(const std::string& inputPath, const ConversionContext& context)
{
    static const MsnFormat msn;
    return convertWith(msn, inputPath, context);
}

} // namespace pelmora
