/*
 * Turns the lines of a Yahoo table into output records. convertYahoo hands one shared YahooFormat,
 * which keeps no state between lines, to convertWith; the format gives the header, reads each date
 * and appends the values that follow it.
 */
#include "YahooConversion.h"

#include "AdjustedPrices.h"
#include "NumberText.h"
#include "SplitToList.h"

namespace pelmora {

std::string YahooFormat::headerLine(const ConversionContext& context) const
{
    // The columns named here must keep the order in which recordFields appends them: with
    // saveAdjClose, field 7 and then field 6.
    return context.saveAdjClose ? "Date,AdjClose,Volume" : std::string(QuoteHeader);
}

CivilDate YahooFormat::readDate(std::string_view field) const
{
    const auto parts = dateParts(field, "-");
    return realDate(datePartNumber(parts[0]), datePartNumber(parts[1]), datePartNumber(parts[2]));
}

bool YahooFormat::recordFields(const Fields& fields, const CivilDate& date, const LineState& state,
                               const ConversionContext& context, std::string& out) const
{
    // The first day is sometimes sent twice; only its first line counts.
    if (date == state.firstDate && !state.isFirstDateLine)
        return false;
    auto add = [&](std::size_t number) {
        out += ',';
        out += fieldAt(fields, number);
    };
    // saveAdjClose is tested first, so it wins when adjustAll is set as well.
    if (context.saveAdjClose) {
        add(7);
        add(6);
    } else if (context.adjustAll) {
        if (!appendAdjustedPrices(out, fieldAt(fields, 2), fieldAt(fields, 3), fieldAt(fields, 4), fieldAt(fields, 5),
                                  fieldAt(fields, 7))) {
            // A day without usable adjusted prices is noted as left out; a repeated first day is
            // dropped above without a note.
            context.noteLeftOut();
            return false;
        }
        add(6);
    } else {
        for (std::size_t number = 2; number <= 6; ++number)
            add(number);
    }
    return true;
}

bool convertYahoo(const std::string& inputPath, const ConversionContext& context)
{
    static const YahooFormat yahoo;
    return convertWith(yahoo, inputPath, context);
}

} // namespace pelmora
