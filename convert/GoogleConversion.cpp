#include "GoogleConversion.h"

#include "Clock.h"
#include "MonthAbbreviations.h"
#include "NumberText.h"
#include "SplitToList.h"

namespace pelmora {

std::string GoogleFormat::headerLine(const ConversionContext&) const
{
    return std::string(QuoteHeader);
}

bool GoogleFormat::skipBeforeDate(const Fields& fields) const
{
    // A day without trades: one price all day and no volume. Compared in this order,
    // stopping at the first difference.
    for (std::size_t number = 2; number < 5; ++number)
        if (fieldAt(fields, number) != fieldAt(fields, number + 1))
            return false;
    return fieldAt(fields, 6) == "0";
}

int yearOfTwoDigits(int twoDigits, int currentYear)
{
    return currentYear - ((currentYear - twoDigits) % 100 + 100) % 100;
}

CivilDate GoogleFormat::readDate(std::string_view field) const
{
    const auto parts = dateParts(field, "-");
    // A month the table does not know fails the line rather than borrowing another's.
    const int month = monthOfAbbreviation(parts[1]);
    if (month == 0)
        throw BadLine("unknown month");
    const auto day = parseInteger(parts[0]);
    const auto year = parseInteger(parts[2]);
    // Google writes two-digit years; anything longer is no year of its form.
    if (!day || !year || *day < 0 || *day > 31 || *year < 0 || *year > 99)
        throw BadLine("date part is not a number");
    const int currentYear = int(Clock::today().year());
    return realDate(yearOfTwoDigits(int(*year), currentYear), month, int(*day));
}

bool GoogleFormat::recordFields(const Fields& fields, const CivilDate&, const LineState&, const ConversionContext&,
                                std::string& out) const
{
    auto add = [&](std::string_view value) {
        out += ',';
        out += value;
    };
    if (fieldAt(fields, 2) == "-" || fieldAt(fields, 3) == "-" || fieldAt(fields, 4) == "-") {
        // Only the close is known: it stands for the whole day.
        const std::string_view close = fieldAt(fields, 5);
        for (int i = 0; i < 4; ++i)
            add(close);
        add(fieldAt(fields, 6));
    } else if (fieldAt(fields, 6) == "-") {
        for (std::size_t number = 2; number <= 5; ++number)
            add(fieldAt(fields, number));
        add("0");
    } else {
        for (std::size_t number = 2; number <= 6; ++number)
            add(fieldAt(fields, number));
    }
    return true;
}

bool convertGoogle(const std::string& inputPath, const ConversionContext& context)
{
    static const GoogleFormat google;
    return convertWith(google, inputPath, context);
}

} // namespace pelmora
