#include "EndOfDayAnswer.h"

#include "AdjustedPrices.h"
#include "BoundedJsonInput.h"

#include "Conversion.h"
#include "DayTable.h"
#include "Platform.h"
#include "SplitToList.h"
#include "TextFiles.h"
#include "YahooConversion.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>

namespace pelmora {

namespace {

// Far more than any answer holds (a century of trading days is about 25,000); an answer
// with more days is not a history, and the days read are held in memory.
constexpr std::size_t MostDays = 60000;
// The longest value kept, and the longest string or number the JSON parser may hold:
// nothing of these answers comes near either.
constexpr std::size_t LongestValue = 40;
constexpr std::size_t LongestToken = 64 * 1024;
constexpr int DeepestNesting = 64;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number of digits from at on.
std::size_t digitsAt(std::string_view text, std::size_t at)
{
    std::size_t n = 0;
    while (at + n < text.size() && isDigit(text[at + n]))
        ++n;
    return n;
}

} // namespace

std::optional<std::string> plainNumber(std::string_view text)
{
    std::size_t at = text.substr(0, 1) == "-" ? 1 : 0;
    const std::size_t whole = digitsAt(text, at);
    if (whole == 0)
        return std::nullopt;
    at += whole;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = digitsAt(text, at + 1);
        if (fraction == 0)
            return std::nullopt;
        at += 1 + fraction;
    }
    bool exponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        exponent = true;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const std::size_t digits = digitsAt(text, at);
        if (digits == 0)
            return std::nullopt;
        at += digits;
    }
    if (at != text.size())
        return std::nullopt;
    if (!exponent)
        return text.size() <= LongestValue ? std::optional<std::string>(text) : std::nullopt;

    // Written out as the shortest plain text that reads back as the same number.
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    char out[LongestValue + 1];
    const auto written = std::to_chars(out, out + LongestValue, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    return std::string(out, written.ptr);
}

namespace {

// "2015-01-02", also with a time after it ("2015-01-02T00:00:00.000Z"): that calendar day.
std::optional<CivilDate> dayOf(std::string_view text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        (text.size() > 10 && text[10] != 'T' && text[10] != ' '))
        return std::nullopt;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i]))
            return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int n = 0;
        for (std::size_t i = at; i < at + length; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    return makeDate(number(0, 4), number(5, 2), number(8, 2));
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

enum Column { Date, Open, High, Low, Close, Volume, AdjClose, AdjVolume, ColumnCount };

// The values of one day, by column, as plain numbers; empty where the answer has none
// (null, missing, or no number).
using DayValues = std::array<std::optional<std::string>, ColumnCount>;

// The days read so far, each with its record's values after the date.
class Days {
public:
    Days(const EndOfDayColumns& columns, const ConversionContext& context)
        : m_adjusted(context.saveAdjClose), m_context(context)
    {
        m_names = {columns.date,     columns.open,
                   columns.high,     columns.low,
                   columns.close,    columns.volume,
                   columns.adjClose, columns.adjVolume.empty() ? columns.volume : columns.adjVolume};
    }

    // The column a name stands for, -1 for one the output does not use.
    int columnNamed(std::string_view name) const
    {
        for (int c = 0; c < ColumnCount; ++c)
            if (usedColumn(c) && sameName(name, m_names[std::size_t(c)]))
                return c;
        return -1;
    }
    // Whether the output reads the column.
    bool usedColumn(int column) const
    {
        if (column == Date)
            return true;
        if (!m_adjusted && m_context.adjustAll)
            return (column >= Open && column <= Volume) || column == AdjClose;
        return m_adjusted ? column == AdjClose || column == AdjVolume : column >= Open && column <= Volume;
    }

    // False when the answer holds more days than any history.
    bool add(const CivilDate& day, const DayValues& values)
    {
        std::string record;
        if (!m_adjusted && m_context.adjustAll) {
            auto value = [&](int c) {
                const std::optional<std::string>& text = values[std::size_t(c)];
                return text ? std::string_view(*text) : std::string_view();
            };
            if (!values[Volume] ||
                !appendAdjustedPrices(record, value(Open), value(High), value(Low), value(Close), value(AdjClose))) {
                m_context.noteLeftOut();
                return true; // a day that cannot be adjusted is left out
            }
            record += ',';
            record += *values[Volume];
            m_days[dayNumber(day)] = std::move(record);
            return m_days.size() <= MostDays;
        }
        for (int c = Open; c < ColumnCount; ++c) {
            if (!usedColumn(c))
                continue;
            if (!values[std::size_t(c)]) {
                m_context.noteLeftOut();
                return true; // a day without one of its values is left out
            }
            record += ',';
            record += *values[std::size_t(c)];
        }
        m_days[dayNumber(day)] = std::move(record);
        return m_days.size() <= MostDays;
    }

    const std::map<std::int64_t, std::string>& days() const { return m_days; }

private:
    bool m_adjusted;
    const ConversionContext& m_context;
    std::array<std::string_view, ColumnCount> m_names;
    std::map<std::int64_t, std::string> m_days;
};

class DayObjects : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DayObjects(Days& days) : m_days(days) {}

    bool null() override { return value(std::nullopt); }
    bool boolean(bool) override { return value(std::nullopt); }
    bool number_integer(number_integer_t n) override { return value(std::to_string(n)); }
    bool number_unsigned(number_unsigned_t n) override { return value(std::to_string(n)); }
    bool number_float(number_float_t, const string_t& text) override { return value(text); }
    bool string(string_t& text) override
    {
        if (m_depth == DayDepth && m_column == Date)
            m_date = text;
        return value(std::nullopt);
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override
    {
        // The answer itself as an object is an error answer; a day is an object in it.
        if (m_depth == 0 || ++m_depth > DeepestNesting)
            return false;
        if (m_depth == DayDepth) {
            m_values = {};
            m_date.reset();
        }
        m_column = -1;
        return true;
    }
    bool key(string_t& name) override
    {
        if (m_depth == DayDepth)
            m_column = m_days.columnNamed(name);
        return true;
    }
    bool end_object() override
    {
        if (m_depth-- != DayDepth)
            return true;
        const std::optional<CivilDate> day = m_date ? dayOf(*m_date) : std::nullopt;
        return day && m_days.add(*day, m_values);
    }
    bool start_array(std::size_t) override
    {
        // Within a day an array is a value the days do not use.
        if ((m_depth == ListDepth) || ++m_depth > DeepestNesting)
            return false;
        m_column = -1;
        return true;
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static constexpr int ListDepth = 1;
    static constexpr int DayDepth = 2;

    // A value: kept when it stands for a column of a day; the list holds nothing but days.
    bool value(const std::optional<std::string>& text)
    {
        if (m_depth == ListDepth || m_depth == 0)
            return false;
        if (m_depth == DayDepth && m_column > Date)
            m_values[std::size_t(m_column)] = text ? plainNumber(*text) : std::nullopt;
        m_column = -1;
        return true;
    }

    Days& m_days;
    int m_depth = 0;
    int m_column = -1;
    DayValues m_values;
    std::optional<std::string> m_date;
};

bool readJson(std::FILE* file, Days& days)
{
    DayObjects handler(days);
    return parseBoundedJson(file, LongestToken, handler);
}

// The fields of a CSV line, empty ones kept, each without the blanks around it.
void csvFields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(trimControls(line.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            return;
        start = comma + 1;
    }
}

bool readCsv(const std::string& path, Days& days)
{
    LineReader input(path, false);
    if (!input.isOpen())
        return false;
    std::string line;
    std::vector<std::string_view> fields;
    std::array<int, ColumnCount> at;
    at.fill(-1);
    std::size_t width = 0;
    bool first = true;
    while (width == 0 && input.next(line)) {
        std::string_view text = line;
        if (first && text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        first = false;
        if (trimControls(text).empty())
            continue;
        csvFields(text, fields);
        width = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (const int column = days.columnNamed(fields[i]); column >= 0 && at[std::size_t(column)] < 0)
                at[std::size_t(column)] = int(i);
    }
    for (int c = 0; c < ColumnCount; ++c)
        if (days.usedColumn(c) && at[std::size_t(c)] < 0)
            return false;

    while (input.next(line)) {
        csvFields(line, fields);
        // A blank line, or one field alone (old answers end with their byte count).
        if (fields.size() == 1)
            continue;
        if (fields.size() != width)
            return false;
        const std::optional<CivilDate> day = dayOf(fields[std::size_t(at[Date])]);
        if (!day)
            return false;
        DayValues values;
        for (int c = Open; c < ColumnCount; ++c)
            if (at[std::size_t(c)] >= 0)
                values[std::size_t(c)] = plainNumber(fields[std::size_t(at[std::size_t(c)])]);
        if (!days.add(*day, values))
            return false;
    }
    return !input.failed();
}

// The first byte of the answer that is not a blank (nor part of a byte-order mark at
// its start); 0 for none.
char firstByte(std::FILE* file)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::size_t inBom = 0;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (inBom < bom.size() && c == static_cast<unsigned char>(bom[inBom])) {
            ++inBom;
            continue;
        }
        inBom = bom.size();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return char(c);
    }
    return 0;
}

} // namespace

bool convertEndOfDay(const std::string& inputPath, const ConversionContext& context, const EndOfDayColumns& columns)
{
    if (!fileExists(inputPath))
        return false;
    Days days(columns, context);
    {
        const FilePtr file(platform::openForReading(inputPath));
        if (!file)
            return false;
        const char first = firstByte(file.get());
        bool read = false;
        if (first == '[' || first == '{') {
            std::rewind(file.get());
            read = readJson(file.get(), days);
        } else if (first != 0) {
            read = readCsv(inputPath, days);
        }
        if (!read || days.days().empty())
            return false;
    }

    return convertDayTable(inputPath, days.days(), context);
}

} // namespace pelmora
