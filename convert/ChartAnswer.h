#pragma once

#include "SpillColumn.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// One day of a chart answer. A value the service has no number for (null) is empty.
struct ChartBar {
    std::int64_t time = 0;
    std::optional<double> open, high, low, close, volume, adjClose;
};

// The columns' spill files are named after the download with this and the series' name
// after it (".series-close").
inline constexpr std::string_view ChartSeriesMark = ".series-";

// What the conversion reads of an answer of Yahoo's chart service: the exchange's time
// zone, the decimals its prices want, and each day's values. The answer is parsed as it
// is read (SAX), never held whole: the series go into columns that outgrow memory onto
// files beside the download, and no single token (a string, a number, or a run of
// blanks, brackets and literals) may pass 1 MiB, so no answer can make it hold more.
class ChartAnswer {
public:
    enum class Content { Days, NoDays, NotAChart };

    // The columns' files, when they need any, are named after spillPrefix.
    explicit ChartAnswer(const std::string& spillPrefix);
    ~ChartAnswer();
    ChartAnswer(const ChartAnswer&) = delete;
    ChartAnswer& operator=(const ChartAnswer&) = delete;

    // Reads the answer at path. Days: a chart answer whose series all have a value (or a
    // null) for every timestamp, and at least one timestamp. NoDays: one without
    // timestamps. NotAChart: anything else, also a file that cannot be read whole.
    Content read(const std::string& path);

    const std::string& zone() const { return m_zone; }
    int priceHint() const { return m_priceHint; }
    std::uint64_t barCount() const { return m_barCount; }

    // The days in the answer's order; call once, after read() gave Days.
    class Bars {
    public:
        // False after the last day, or when a column could not be read back.
        bool next(ChartBar& bar);

    private:
        friend class ChartAnswer;
        explicit Bars(ChartAnswer& answer);
        std::vector<SpillColumn::Reader> m_readers;
        bool m_hasAdjClose;
        std::uint64_t m_left;
    };
    Bars bars();

    struct Columns; // the series as read, by name

private:
    std::unique_ptr<Columns> m_columns;
    std::string m_zone;
    int m_priceHint = 2;
    bool m_hasAdjClose = false;
    std::uint64_t m_barCount = 0;
};

} // namespace pelmora
