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
    return std::string(QuoteHeader);
}

CivilDate OtcFormat::readDate(std::string_view field) const
{
    const auto parts = dateParts(field, "/");
    return realDate(datePartNumber(parts[2]), datePartNumber(parts[0]), datePartNumber(parts[1]));
}

bool OtcFormat::recordFields(const Fields& fields, const CivilDate&, const LineState&, const ConversionContext&,
                             std::string& out) const
{
    const std::string_view volume = fieldAt(fields, 6);
    // A day without trades has "-" for its prices: the close stands for all four.
    const bool mend = fieldAt(fields, 2) == "-" || fieldAt(fields, 3) == "-" || fieldAt(fields, 4) == "-";
    for (std::size_t number = 2; number <= 5; ++number)
        appendUngrouped(out, fieldAt(fields, mend ? 5 : number));
    appendUngrouped(out, volume);
    return true;
}

bool convertOtc(const std::string& inputPath, const ConversionContext& context)
{
    static const OtcFormat otc;
    return convertWith(otc, inputPath, context);
}

} // namespace pelmora
