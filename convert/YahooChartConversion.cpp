#include "YahooChartConversion.h"

#include "Conversion.h"
#include "ExchangeDay.h"
#include "NumberText.h"
#include "Platform.h"
#include "TextFiles.h"
#include "YahooConversion.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace pelmora {

using Json = nlohmann::json;

std::string formatDecimals(double value, int places)
{
    if (!std::isfinite(value))
        return {};
    char text[400];
    const float single = float(value);
    const std::to_chars_result written =
        std::isfinite(single) && double(single) == value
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

// One day of the answer. A value the service has no number for (null) is empty.
struct Bar {
    std::int64_t time = 0;
    std::optional<double> open, high, low, close, volume, adjClose;
};

struct Chart {
    std::string zone; // the exchange's time zone
    int priceHint = 2;
    std::vector<Bar> bars;
};

enum class Content { Days, NoDays, NotAChart };

const Json* member(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// The first object of an array member, as "result", "quote" and "adjclose" hold theirs.
const Json* firstOf(const Json& object, const char* name)
{
    const Json* array = member(object, name);
    if (!array || !array->is_array() || array->empty() || !array->front().is_object())
        return nullptr;
    return &array->front();
}

// A series of numbers or nulls, one per timestamp; false when it is anything else.
bool readSeries(const Json* series, std::size_t count, std::vector<Bar>& bars,
                std::optional<double> Bar::*field)
{
    if (!series || !series->is_array() || series->size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const Json& value = (*series)[i];
        if (value.is_number())
            bars[i].*field = value.get<double>();
        else if (!value.is_null())
            return false;
    }
    return true;
}

Content readChart(const std::string& path, Chart& chart)
{
    const FilePtr input(platform::openForReading(path));
    if (!input)
        return Content::NotAChart;
    const Json root = Json::parse(input.get(), nullptr, false);
    if (root.is_discarded())
        return Content::NotAChart;
    const Json* chartPart = member(root, "chart");
    const Json* result = chartPart ? firstOf(*chartPart, "result") : nullptr;
    const Json* meta = result ? member(*result, "meta") : nullptr;
    if (!meta || !meta->is_object())
        return Content::NotAChart;
    // A range without trading days comes without timestamps.
    const Json* timestamps = member(*result, "timestamp");
    if (!timestamps)
        return Content::NoDays;
    if (!timestamps->is_array())
        return Content::NotAChart;
    const Json* zone = member(*meta, "exchangeTimezoneName");
    if (!zone || !zone->is_string())
        return Content::NotAChart;
    chart.zone = zone->get<std::string>();
    const Json* hint = member(*meta, "priceHint");
    if (hint && hint->is_number_integer() && hint->get<std::int64_t>() >= 0 && hint->get<std::int64_t>() <= 10)
        chart.priceHint = int(hint->get<std::int64_t>());

    const std::size_t count = timestamps->size();
    chart.bars.assign(count, Bar());
    for (std::size_t i = 0; i < count; ++i) {
        const Json& time = (*timestamps)[i];
        if (!time.is_number_integer())
            return Content::NotAChart;
        chart.bars[i].time = time.get<std::int64_t>();
    }
    const Json* indicators = member(*result, "indicators");
    const Json* quote = indicators ? firstOf(*indicators, "quote") : nullptr;
    if (!quote || !readSeries(member(*quote, "open"), count, chart.bars, &Bar::open) ||
        !readSeries(member(*quote, "high"), count, chart.bars, &Bar::high) ||
        !readSeries(member(*quote, "low"), count, chart.bars, &Bar::low) ||
        !readSeries(member(*quote, "close"), count, chart.bars, &Bar::close) ||
        !readSeries(member(*quote, "volume"), count, chart.bars, &Bar::volume))
        return Content::NotAChart;
    // Without adjusted closes the days have none; only "Save Adj Close" misses them.
    const Json* adjusted = firstOf(*indicators, "adjclose");
    if (adjusted && member(*adjusted, "adjclose") &&
        !readSeries(member(*adjusted, "adjclose"), count, chart.bars, &Bar::adjClose))
        return Content::NotAChart;
    return count == 0 ? Content::NoDays : Content::Days;
}

// The values of a record after its date, or nothing when the day lacks one of them.
std::optional<std::string> recordOf(const Bar& bar, int places, bool adjClose)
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

// The table the conversion goes through: "Date,..." and one line per day, newest
// first, dates as 2013-06-21, the record's values as they are written.
class ChartTable : public YahooFormat {
public:
    std::string_view headerMarker() const override { return "Date"; }
    bool recordFields(const Fields& fields, const CivilDate&, const LineState&, const ConversionContext&,
                      std::string& out) const override
    {
        for (std::size_t i = 1; i < fields.size(); ++i) {
            out += ',';
            out += fields[i];
        }
        return true;
    }
};

// Removes the table whatever becomes of the conversion.
struct TableFile {
    std::string path;
    ~TableFile() { removeFile(path); }
};

} // namespace

bool ConvertYahooChart(const std::string& inputPath, const ConversionContext& context)
{
    if (!fileExists(inputPath))
        return false;
    Chart chart;
    if (readChart(inputPath, chart) != Content::Days)
        return false;

    // A bar is stamped with the start of its session: its trading day is the exchange's
    // own calendar day at that instant. Of two complete bars of one day (a day still
    // trading comes with the time of its last price) the later one stays.
    std::map<std::int64_t, std::string> days;
    for (const Bar& bar : chart.bars) {
        const std::optional<CivilDate> day = localDayAt(bar.time, chart.zone);
        if (!day)
            return false;
        const std::optional<std::string> record = recordOf(bar, chart.priceHint, context.saveAdjClose);
        if (record)
            days[dayNumber(*day)] = *record;
    }
    if (days.empty())
        return false;

    TableFile table{inputPath + std::string(ChartTableSuffix)};
    {
        ReplacingFile file(table.path);
        if (!file.isOpen()) {
            context.noteFailure(IoError::cannotCreate(table.path, file.error()).what());
            return false;
        }
        file.write("Date\n");
        char date[16];
        for (auto day = days.rbegin(); day != days.rend(); ++day) {
            const CivilDate civil = dateOfDayNumber(day->first);
            const int n = std::snprintf(date, sizeof date, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
            file.write(std::string_view(date, std::size_t(n)));
            file.write(day->second);
            file.write("\n");
        }
        if (!file.commit()) {
            context.noteFailure(IoError::cannotWrite(table.path, file.error()).what());
            return false;
        }
    }
    static const ChartTable format;
    return convertWith(format, table.path, context, conversionOutputPath(inputPath, context));
}

} // namespace pelmora
