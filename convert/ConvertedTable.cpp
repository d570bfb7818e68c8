/*
 * Reads a finished quote table back into memory, and splits a download's file name into ticker and
 * company name. Reading is all or nothing: a malformed line, one day too many or a read error
 * drops the days gathered so far and leaves the cause in problem.
 */
#include "ConvertedTable.h"

#include "FileNames.h"
#include "SplitToList.h"
#include "TextFiles.h"

#include <cerrno>

namespace pelmora {

std::optional<std::vector<ConvertedDay>> readConvertedTable(const std::string& path, const RegionalSettings& regional,
                                                            std::string& problem)
{
    LineReader input(path, false);
    if (!input.isOpen()) {
        problem = IoError::cannotOpen(path).what();
        return std::nullopt;
    }
    const ShortDateFormat dates(regional);
    std::vector<ConvertedDay> days;
    std::vector<std::string_view> fields;
    std::string line;
    bool header = true;
    while (input.next(line)) {
        if (header) {
            header = false;
            continue;
        }
        if (line.empty())
            continue;
        fields.clear();
        splitToList(line, ",", fields);
        // Empty pieces are not counted by splitToList, so a line with a missing value has five
        // fields and is refused.
        const auto date = fields.size() == 6 ? dates.parse(fields[0]) : std::nullopt;
        if (!date) {
            problem = "the converted day \"" + line.substr(0, 80) + "\" cannot be read";
            return std::nullopt;
        }
        if (days.size() == MaxConvertedDays) {
            problem = "more than 65,534 days, more than any output holds";
            return std::nullopt;
        }
        // The fields are views into line, which the next read overwrites, hence the copies.
        days.push_back({*date, std::string(fields[1]), std::string(fields[2]), std::string(fields[3]),
                        std::string(fields[4]), std::string(fields[5])});
    }
    // The loop also ends on a read error; without this check a cut-off table would pass as whole.
    if (input.failed()) {
        problem = IoError::cannotRead(path, input.error()).what();
        return std::nullopt;
    }
    return days;
}

TickerAndName tickerAndNameOf(const std::string& path)
{
    std::string_view stem = fileNameOf(path);
    // Only the last dot cuts, so "BRK.B.csv" keeps "BRK.B".
    if (const std::size_t dot = stem.rfind('.'); dot != std::string_view::npos)
        stem = stem.substr(0, dot);
    TickerAndName out;
    const std::size_t equals = stem.find(" = ");
    out.ticker = tickerOfFileName(stem.substr(0, equals));
    if (equals != std::string_view::npos)
        out.name = stem.substr(equals + 3);
    return out;
}

} // namespace pelmora
