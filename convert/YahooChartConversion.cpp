#include "YahooChartConversion.h"

#include "AdjustedPrices.h"
#include "ChartAnswer.h"
#include "Conversion.h"
#include "DayTable.h"
#include "ExchangeDay.h"
#include "NumberText.h"
#include "Platform.h"
#include "TextFiles.h"
#include "YahooConversion.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace pelmora {

std::string formatDecimals(double value, int places)
{
    if (!std::isfinite(value))
        return {};
    char text[400];
    const float single = float(value);
    const std::to_chars_result written = std::isfinite(single) && double(single) == value
                                             ? std::to_chars(text, text + sizeof text, single, std::chars_format::fixed)
                                             : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return {};
    std::string_view digits(text, std::size_t(written.ptr - text));
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    std::string whole(digits.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : digits.substr(point + 1));
    const bool roundUp = fraction.size() > std::size_t(places) && fraction[std::size_t(places)] >= '5';
    fraction.resize(std::size_t(places), '0');
    if (roundUp) {
        std::string all = whole + fraction;
        std::size_t i = all.size();
        while (i > 0 && all[i - 1] == '9')
            all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
        whole = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(all.size() - fraction.size());
    }
    std::string out;
    if (negative && (whole + fraction).find_first_not_of('0') != std::string::npos)
        out += '-';
    out += whole;
    if (places > 0)
        out += '.' + fraction;
    return out;
}

namespace {

// The values of a record after its date, or nothing when the day lacks one of them.
std::optional<std::string> recordOf(const ChartBar& bar, int places, bool adjClose, bool adjustAll)
{
    const bool wholeVolume = bar.volume && *bar.volume >= 0 && *bar.volume < 9.2e18;
    if (!wholeVolume)
        return std::nullopt;
    std::string out;
    auto price = [&](const std::optional<double>& value) {
        out += ',';
        out += formatDecimals(*value, places);
    };
    if (adjClose) {
        if (!bar.adjClose)
            return std::nullopt;
        price(bar.adjClose);
    } else if (adjustAll) {
        if (!bar.open || !bar.high || !bar.low || !bar.close || !bar.adjClose)
            return std::nullopt;
        const std::optional<double> factor = adjustmentFactor(*bar.close, *bar.adjClose);
        if (!factor)
            return std::nullopt;
        price(*bar.open * *factor);
        price(*bar.high * *factor);
        price(*bar.low * *factor);
        price(bar.adjClose);
    } else {
        if (!bar.open || !bar.high || !bar.low || !bar.close)
            return std::nullopt;
        price(bar.open);
        price(bar.high);
        price(bar.low);
        price(bar.close);
    }
    out += ',';
    appendWhole(out, std::uint64_t(std::llround(*bar.volume)));
    return out;
}

// The days of the answer at inputPath, each day's record by its day number; false for an
// answer without days, or a body that is not a chart answer.
//
// A bar is stamped with the start of its session: its trading day is the exchange's own
// calendar day at that instant. Of two complete bars of one day (a day still trading comes
// with the time of its last price) the later one stays. The days lie within the years an
// exchange day is known for, so the map stays small whatever the number of bars.
bool readDays(const std::string& inputPath, const ConversionContext& context, DayRecords& days)
{
    // The answer's series wait in columns beside the download, in files only when they
    // outgrow memory; they go with the answer.
    ChartAnswer answer(inputPath);
    if (answer.read(inputPath) != ChartAnswer::Content::Days)
        return false;
    ChartAnswer::Bars bars = answer.bars();
    ChartBar bar;
    for (std::uint64_t i = 0; i < answer.barCount(); ++i) {
        if (!bars.next(bar))
            return false;
        const std::optional<CivilDate> day = localDayAt(bar.time, answer.zone());
        if (!day)
            return false;
        const std::optional<std::string> record =
            recordOf(bar, answer.priceHint(), context.saveAdjClose, context.adjustAll);
        if (record)
            days[dayNumber(*day)] = *record;
        else
            context.noteLeftOut();
    }
    return !days.empty();
}

} // namespace

bool convertYahooChart(const std::string& inputPath, const ConversionContext& context)
{
    if (!fileExists(inputPath))
        return false;
    DayRecords days;
    if (!readDays(inputPath, context, days))
        return false;

    return convertDayTable(inputPath, days, context);
}

} // namespace pelmora
