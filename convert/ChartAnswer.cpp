/*
 * Reads a chart answer into one column of 64-bit words per series, then hands the columns back as
 * days. The JSON parser drives an event handler that keeps a stack of the containers on the path
 * to the wanted values and a depth counter for everything passed over. A key decides what the next
 * value means, and that value uses the decision up. Each series moves through a small set of
 * states, and only after the parse has ended well are states, container flags and column lengths
 * judged together. Reading the days back steps through the columns side by side, which relies on
 * their equal length.
 */
#include "ChartAnswer.h"

#include "BoundedJsonInput.h"
#include "Platform.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace pelmora {

namespace {

using Json = nlohmann::json;

// The order is shared by SeriesNames, by the column list in Columns and by the readers of Bars.
// AdjClose has to stay the last series, because Bars leaves its reader out when there are no
// adjusted closes and still uses a reader's position as its series number.
enum Series : std::size_t { Timestamp, Open, High, Low, Close, Volume, AdjClose, SeriesCount };

const char* const SeriesNames[SeriesCount] = {"timestamp", "open", "high", "low", "close", "volume", "adjclose"};

// A null in a series of prices; no number of a JSON text is NaN.
const std::uint64_t NullValue = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());

// Far longer than anything a real answer holds (a name, a run of nulls).
constexpr std::size_t LongestRun = std::size_t(1) << 20;

// Absent until an array starts, Reading while its elements arrive, Valid once it closes
// undisturbed. Invalid stays until the name, or one of the objects above it, is met again.
enum class SeriesState { Absent, Reading, Valid, Invalid };

} // namespace

// A column holds bare 64-bit words: the timestamps as signed integers, the other series as the bit
// patterns of doubles.
struct ChartAnswer::Columns {
    explicit Columns(const std::string& prefix)
        : series{SpillColumn(named(prefix, "timestamp")), SpillColumn(named(prefix, "open")),
                 SpillColumn(named(prefix, "high")),      SpillColumn(named(prefix, "low")),
                 SpillColumn(named(prefix, "close")),     SpillColumn(named(prefix, "volume")),
                 SpillColumn(named(prefix, "adjclose"))}
    {
        // The list above is written out by hand, so a new series has to be added there too, at its
        // place in the enum.
        static_assert(SeriesCount == 7);
    }
    std::array<SpillColumn, SeriesCount> series;

    // With the prefix "a.json" and the series "close" this gives "a.json.series-close".
    static std::string named(const std::string& prefix, const char* series)
    {
        return prefix + std::string(ChartSeriesMark) + series;
    }
};

namespace {

// The SAX events of a chart answer, keeping what the conversion reads:
// chart.result[0].meta.exchangeTimezoneName and .priceHint, chart.result[0].timestamp,
// chart.result[0].indicators.quote[0].open ... volume and
// chart.result[0].indicators.adjclose[0].adjclose. Everything else is passed over
// without being kept. A name that comes twice in an object counts with its last value,
// as a parsed document would have it.
class ChartEvents {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The reset also empties the columns, which belong to the ChartAnswer and may still hold what
    // an earlier read() left in them.
    explicit ChartEvents(ChartAnswer::Columns& columns) : m_columns(columns) { resetChart(); }

    bool null()
    {
        if (m_skip)
            return true;
        std::size_t series = 0;
        const Place place = takePlace(series);
        // A price can be missing and is stored as NaN, but an integer timestamp has no spare value
        // for "none", so a null there spoils the whole series.
        if (place == Place::Value)
            return series == Timestamp ? invalidate(series) : append(series, NullValue);
        return notASeries(place, series);
    }
    bool boolean(bool) { return otherScalar(); }
    // The parser reports numbers with a minus sign here and the other integers through
    // number_unsigned, so both have to treat a value alike.
    bool number_integer(number_integer_t value)
    {
        if (m_skip)
            return true;
        std::size_t series = 0;
        const Place place = takePlace(series);
        if (place == Place::Value)
            return append(series,
                          series == Timestamp ? std::uint64_t(value) : std::bit_cast<std::uint64_t>(double(value)));
        // A hint outside 0 to 10 is ignored and leaves the 2 that key() has just put back.
        if (place == Place::PriceHint && value >= 0 && value <= 10)
            m_priceHint = int(value);
        return notASeries(place, series);
    }
    bool number_unsigned(number_unsigned_t value)
    {
        if (m_skip)
            return true;
        std::size_t series = 0;
        const Place place = takePlace(series);
        // A timestamp beyond the signed range wraps, as reading it as one would.
        if (place == Place::Value)
            return append(series,
                          series == Timestamp ? std::uint64_t(value) : std::bit_cast<std::uint64_t>(double(value)));
        if (place == Place::PriceHint && value <= 10)
            m_priceHint = int(value);
        return notASeries(place, series);
    }
    bool number_float(number_float_t value, const string_t&)
    {
        if (m_skip)
            return true;
        std::size_t series = 0;
        const Place place = takePlace(series);
        // A timestamp written with a fraction or an exponent, such as 1.7e9, arrives here and
        // spoils its series, even if its value is whole.
        if (place == Place::Value)
            return series == Timestamp ? invalidate(series) : append(series, std::bit_cast<std::uint64_t>(value));
        return notASeries(place, series);
    }
    bool string(string_t& value)
    {
        if (m_skip)
            return true;
        std::size_t series = 0;
        const Place place = takePlace(series);
        if (place == Place::Zone)
            m_zone = value;
        if (place == Place::Value)
            return invalidate(series);
        return notASeries(place, series);
    }
    bool binary(binary_t&) { return otherScalar(); }

    // Enters an object only where the path expects one and notes that it was there. Any other
    // object is passed over, and one standing in the place of a series, or of an element of one,
    // makes that series invalid.
    bool start_object(std::size_t)
    {
        if (m_skip) {
            ++m_skip;
            return true;
        }
        std::size_t series = 0;
        switch (takePlace(series)) {
        case Place::Root:
            m_rootIsObject = true;
            return enter(Frame::RootObject);
        case Place::Chart:
            m_chartIsObject = true;
            return enter(Frame::ChartObject);
        case Place::FirstResult:
            m_resultIsObject = true;
            return enter(Frame::ResultObject);
        case Place::Meta:
            m_metaIsObject = true;
            return enter(Frame::MetaObject);
        case Place::Indicators:
            m_indicatorsIsObject = true;
            return enter(Frame::IndicatorsObject);
        case Place::FirstQuote:
            m_quoteIsObject = true;
            return enter(Frame::QuoteObject);
        case Place::FirstAdjClose:
            m_adjCloseIsObject = true;
            return enter(Frame::AdjCloseObject);
        case Place::Series:
            m_states[series] = SeriesState::Invalid;
            break;
        case Place::Value:
            invalidate(series);
            break;
        default:
            break;
        }
        // Starts passing over with a depth of 1. For {"a":[1]} the depth goes 1, 2, 1, 0, and the
        // event after that belongs to the enclosing container again.
        ++m_skip;
        return true;
    }
    // The counterpart for arrays. An array where an object is expected is passed over without
    // setting the object's flag, which content() then finds missing.
    bool start_array(std::size_t)
    {
        if (m_skip) {
            ++m_skip;
            return true;
        }
        std::size_t series = 0;
        switch (takePlace(series)) {
        case Place::Result:
            return enter(Frame::ResultArray);
        case Place::Quote:
            return enter(Frame::QuoteArray);
        case Place::AdjCloseList:
            return enter(Frame::AdjCloseArray);
        case Place::Series:
            // The column is already empty here, since seriesAt() cleared it when the name was
            // read.
            m_states[series] = SeriesState::Reading;
            return enter(Frame::SeriesArray, series);
        case Place::Value:
            invalidate(series);
            break;
        default:
            break;
        }
        ++m_skip;
        return true;
    }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }

    // Sets m_place for the value that follows. A known name first resets what an earlier value of
    // the same name left, including everything below it, so nothing of the two gets mixed.
    bool key(string_t& name)
    {
        if (m_skip)
            return true;
        m_place = Place::Other;
        // The stack cannot be empty here: a key outside a passed-over value belongs to an object
        // that was entered.
        switch (m_frames.back().frame) {
        case Frame::RootObject:
            if (name == "chart") {
                resetChart();
                m_place = Place::Chart;
            }
            break;
        case Frame::ChartObject:
            if (name == "result") {
                resetResult();
                m_place = Place::Result;
            }
            break;
        case Frame::ResultObject:
            if (name == "meta") {
                resetMeta();
                m_place = Place::Meta;
            } else if (name == "timestamp") {
                seriesAt(Timestamp);
            } else if (name == "indicators") {
                resetIndicators();
                m_place = Place::Indicators;
            }
            break;
        case Frame::MetaObject:
            if (name == "exchangeTimezoneName") {
                m_zone.reset();
                m_place = Place::Zone;
            } else if (name == "priceHint") {
                m_priceHint = 2;
                m_place = Place::PriceHint;
            }
            break;
        case Frame::IndicatorsObject:
            if (name == "quote") {
                resetQuote();
                m_place = Place::Quote;
            } else if (name == "adjclose") {
                resetAdjClose();
                m_place = Place::AdjCloseList;
            }
            break;
        case Frame::QuoteObject:
            for (std::size_t series : {Open, High, Low, Close, Volume})
                if (name == SeriesNames[series])
                    seriesAt(series);
            break;
        case Frame::AdjCloseObject:
            if (name == "adjclose")
                seriesAt(AdjClose);
            break;
        default:
            break;
        }
        return true;
    }

    // Returning false makes the parse as a whole fail, and read() answers NotAChart.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // What the answer held, once the parse has ended well.
    ChartAnswer::Content content(std::string& zone, int& priceHint, bool& hasAdjClose, std::uint64_t& count) const
    {
        using Content = ChartAnswer::Content;
        if (!m_rootIsObject || !m_chartIsObject || !m_resultIsObject || !m_metaIsObject)
            return Content::NotAChart;
        // A range without trading days comes without timestamps.
        if (m_states[Timestamp] == SeriesState::Absent)
            return Content::NoDays;
        // Checked after the missing timestamps, so an answer without days needs no time zone.
        if (m_states[Timestamp] != SeriesState::Valid || !m_zone)
            return Content::NotAChart;
        count = m_columns.series[Timestamp].size();
        if (!m_indicatorsIsObject || !m_quoteIsObject)
            return Content::NotAChart;
        for (std::size_t series : {Open, High, Low, Close, Volume})
            if (!complete(series, count))
                return Content::NotAChart;
        // Without adjusted closes the days have none; only "Save Adj Close" misses them.
        hasAdjClose = m_adjCloseIsObject && m_states[AdjClose] != SeriesState::Absent;
        // Adjusted closes may be missing, but once their name is there they have to be as complete
        // as the prices: 250 timestamps with 249 adjusted closes are NotAChart.
        if (hasAdjClose && !complete(AdjClose, count))
            return Content::NotAChart;
        zone = *m_zone;
        priceHint = m_priceHint;
        // An empty timestamp array with equally empty price series gets here with a count of 0.
        return count == 0 ? Content::NoDays : Content::Days;
    }

private:
    // What the next value is to the conversion.
    enum class Place {
        Other,
        Root,
        Chart,
        Result,
        FirstResult,
        Meta,
        Zone,
        PriceHint,
        Indicators,
        Quote,
        FirstQuote,
        AdjCloseList,
        FirstAdjClose,
        // The value of a name that stands for a series, which should be an array.
        Series,
        // One element inside such an array.
        Value,
    };
    // The containers on the way to what is kept.
    enum class Frame {
        RootObject,
        ChartObject,
        ResultArray,
        ResultObject,
        MetaObject,
        IndicatorsObject,
        QuoteArray,
        QuoteObject,
        AdjCloseArray,
        AdjCloseObject,
        SeriesArray,
    };
    // Only entered containers are stacked; those passed over are just counted in m_skip.
    struct Container {
        Frame frame;
        std::size_t series = 0;  // of a SeriesArray
        std::uint64_t index = 0; // the next element's, in an array
    };

    // Tells what the value now starting is, and uses that up: it moves the array index on or
    // clears m_place. It therefore has to be called exactly once for each value outside a
    // passed-over one. With two objects in "result", the first is FirstResult and the second
    // Other. The series is meaningful only for Series and Value.
    Place takePlace(std::size_t& series)
    {
        if (m_frames.empty()) {
            const bool first = !m_rootSeen;
            m_rootSeen = true;
            return first ? Place::Root : Place::Other;
        }
        Container& open = m_frames.back();
        switch (open.frame) {
        case Frame::ResultArray:
            return open.index++ == 0 ? Place::FirstResult : Place::Other;
        case Frame::QuoteArray:
            return open.index++ == 0 ? Place::FirstQuote : Place::Other;
        case Frame::AdjCloseArray:
            return open.index++ == 0 ? Place::FirstAdjClose : Place::Other;
        case Frame::SeriesArray:
            series = open.series;
            return Place::Value;
        default: {
            const Place place = m_place;
            series = m_placeSeries;
            m_place = Place::Other;
            return place;
        }
        }
    }

    bool enter(Frame frame, std::size_t series = 0)
    {
        m_frames.push_back({frame, series, 0});
        return true;
    }
    // Closes either one level of a passed-over value or the innermost entered container; the two
    // cannot be confused, because nothing is entered while m_skip is above 0.
    bool leave()
    {
        if (m_skip) {
            --m_skip;
            return true;
        }
        const Container open = m_frames.back();
        m_frames.pop_back();
        // A series spoiled by one of its elements is no longer Reading and so stays Invalid.
        if (open.frame == Frame::SeriesArray && m_states[open.series] == SeriesState::Reading)
            m_states[open.series] = SeriesState::Valid;
        return true;
    }

    bool otherScalar()
    {
        if (m_skip)
            return true;
        std::size_t series = 0;
        const Place place = takePlace(series);
        if (place == Place::Value)
            return invalidate(series);
        return notASeries(place, series);
    }
    // A scalar where a series should be.
    bool notASeries(Place place, std::size_t series)
    {
        // This keeps "timestamp": null apart from a missing "timestamp": the first is Invalid and
        // gives NotAChart, the second is Absent and gives NoDays.
        if (place == Place::Series)
            m_states[series] = SeriesState::Invalid;
        return true;
    }

    // Starts the series over and announces its array as the next value.
    void seriesAt(std::size_t series)
    {
        m_states[series] = SeriesState::Absent;
        m_columns.series[series].clear();
        m_place = Place::Series;
        m_placeSeries = series;
    }
    // False only when the column could not be written: that ends the parse.
    bool append(std::size_t series, std::uint64_t value)
    {
        // After a bad element the rest of the array still arrives and is dropped here, without
        // ending the parse.
        if (m_states[series] != SeriesState::Reading)
            return true;
        return m_columns.series[series].push(value);
    }
    bool invalidate(std::size_t series)
    {
        if (m_states[series] == SeriesState::Reading) {
            m_states[series] = SeriesState::Invalid;
            m_columns.series[series].clear();
        }
        return true;
    }
    // Bars reads one value per column for each day, so a shorter or longer series would shift or
    // lose days.
    bool complete(std::size_t series, std::uint64_t count) const
    {
        return m_states[series] == SeriesState::Valid && m_columns.series[series].size() == count;
    }

    void clearSeries(std::size_t series)
    {
        m_states[series] = SeriesState::Absent;
        m_columns.series[series].clear();
    }
    // The resets follow the nesting of the answer: each clears the flag of its own level and then
    // calls those of the levels below.
    void resetChart()
    {
        m_chartIsObject = false;
        resetResult();
    }
    void resetResult()
    {
        m_resultIsObject = false;
        resetMeta();
        clearSeries(Timestamp);
        resetIndicators();
    }
    void resetMeta()
    {
        m_metaIsObject = false;
        m_zone.reset();
        m_priceHint = 2;
    }
    void resetIndicators()
    {
        m_indicatorsIsObject = false;
        resetQuote();
        resetAdjClose();
    }
    void resetQuote()
    {
        m_quoteIsObject = false;
        for (std::size_t series : {Open, High, Low, Close, Volume})
            clearSeries(series);
    }
    void resetAdjClose()
    {
        m_adjCloseIsObject = false;
        clearSeries(AdjClose);
    }

    ChartAnswer::Columns& m_columns;
    std::vector<Container> m_frames;
    std::uint64_t m_skip = 0; // depth inside a value that is passed over
    // Set by key() and taken by takePlace(); inside arrays the index decides instead.
    Place m_place = Place::Other;
    std::size_t m_placeSeries = 0;
    bool m_rootSeen = false;
    bool m_rootIsObject = false;
    bool m_chartIsObject = false;
    bool m_resultIsObject = false; // chart.result[0] is an object
    bool m_metaIsObject = false;
    bool m_indicatorsIsObject = false;
    bool m_quoteIsObject = false;    // indicators.quote[0]
    bool m_adjCloseIsObject = false; // indicators.adjclose[0]
    std::optional<std::string> m_zone;
    int m_priceHint = 2;
    std::array<SeriesState, SeriesCount> m_states{};
};

// Tests for NaN in general, not for the exact pattern of NullValue.
std::optional<double> valueOf(std::uint64_t bits)
{
    const double value = std::bit_cast<double>(bits);
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

} // namespace

ChartAnswer::ChartAnswer(const std::string& spillPrefix) : m_columns(std::make_unique<Columns>(spillPrefix)) {}

// Defined here, where Columns is a complete type, as the unique_ptr needs it to delete one.
ChartAnswer::~ChartAnswer() = default;

// The parse also fails when a column could not be written, since append() then returns false. The
// zone and the price hint are replaced only by an answer that passes the checks of content().
ChartAnswer::Content ChartAnswer::read(const std::string& path)
{
    const FilePtr file(platform::openForReading(path));
    if (!file)
        return Content::NotAChart;
    ChartEvents events(*m_columns);
    if (!parseBoundedJson(file.get(), LongestRun, events))
        return Content::NotAChart;
    return events.content(m_zone, m_priceHint, m_hasAdjClose, m_barCount);
}

ChartAnswer::Bars ChartAnswer::bars()
{
    return Bars(*this);
}

ChartAnswer::Bars::Bars(ChartAnswer& answer) : m_hasAdjClose(answer.m_hasAdjClose), m_left(answer.m_barCount)
{
    m_readers.reserve(SeriesCount);
    // Without adjusted closes there are six readers, and each still stands at the index of its
    // series.
    for (std::size_t series = 0; series < SeriesCount; ++series)
        if (series != AdjClose || m_hasAdjClose)
            m_readers.push_back(answer.m_columns->series[series].read());
}

// The bar is filled only after each column has given its value, so a failed call leaves it as it
// was.
bool ChartAnswer::Bars::next(ChartBar& bar)
{
    if (m_left == 0)
        return false;
    std::uint64_t values[SeriesCount] = {};
    for (std::size_t series = 0; series < m_readers.size(); ++series)
        if (!m_readers[series].next(values[series]))
            return false;
    --m_left;
    bar.time = std::int64_t(values[Timestamp]);
    bar.open = valueOf(values[Open]);
    bar.high = valueOf(values[High]);
    bar.low = valueOf(values[Low]);
    bar.close = valueOf(values[Close]);
    bar.volume = valueOf(values[Volume]);
    // Without its reader this slot is still 0, which would read as a price of 0.0, so the flag has
    // to decide.
    bar.adjClose = m_hasAdjClose ? valueOf(values[AdjClose]) : std::nullopt;
    return true;
}

} // namespace pelmora
