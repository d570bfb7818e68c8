/*
 * Extends a saved result with newer days, after comparing the days it shares with a fresh
 * download. newestSavedDay looks at the header, the first day and the last line to find the newest
 * day, and that day is then handed to addNewDays. There the fresh lines are split at it into
 * overlap and additions, the overlap is compared with the saved lines, and only then is a
 * replacement written. SavedForm gives both functions the same header and date reading. Until the
 * commit the saved file is both the source of the copy and the result that stays in place on
 * failure.
 */
#include "NewDays.h"

#include "Conversion.h"
#include "MetaStockText.h"
#include "Platform.h"
#include "RegionalSettings.h"
#include "SplitToList.h"
#include "TextFiles.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace pelmora {

namespace {

// How the days of a saved result are read: its header line and where its date stands.
class SavedForm {
public:
    explicit SavedForm(const ConversionContext& context)
        : m_metaStock(context.outputMode == OutputMode::MStockFormat), m_oldestFirst(m_metaStock || context.ascending),
          m_dates(context.regional)
    {
        // The line break is cut off because header() is compared with lines read without one and
        // gets its own break when written.
        if (m_metaStock)
            m_header = std::string(MetaStockHeader.substr(0, MetaStockHeader.size() - 2));
        else if (context.saveAdjClose)
            m_header = context.ascending ? "Date,Close,Volume" : "Date,AdjClose,Volume";
        else
            m_header = std::string(QuoteHeader);
    }

    const std::string& header() const { return m_header; }
    // Results written oldest first; the others keep the order the service sent.
    bool oldestFirst() const { return m_oldestFirst; }

    std::optional<CivilDate> dateOf(std::string_view line) const
    {
        std::vector<std::string_view> fields;
        splitToList(line, ",", fields);
        if (m_metaStock)
            return fields.size() == 9 ? readMetaStockDate(fields[2]) : std::nullopt;
        return fields.empty() ? std::nullopt : m_dates.parse(fields[0]);
    }

private:
    // These two stay in this order: members are initialized as declared, and m_oldestFirst is
    // computed from m_metaStock.
    bool m_metaStock;
    bool m_oldestFirst;
    ShortDateFormat m_dates;
    std::string m_header;
};

// The last line of a file, read from its end; empty when it is not ended by a line
// break or longer than any line of a result.
std::optional<std::string> lastLine(const std::string& path)
{
    FilePtr file(platform::openForReading(path));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long size = std::ftell(file.get());
    constexpr long Tail = 4096;
    const long from = size > Tail ? size - Tail : 0;
    if (size <= 0 || std::fseek(file.get(), from, SEEK_SET) != 0)
        return std::nullopt;
    std::string tail(std::size_t(size - from), '\0');
    if (std::fread(tail.data(), 1, tail.size(), file.get()) != tail.size() || tail.back() != '\n')
        return std::nullopt;
    tail.pop_back();
    if (!tail.empty() && tail.back() == '\r')
        tail.pop_back();
    const std::size_t start = tail.rfind('\n');
    // No earlier line break in a tail that starts inside the file means the line began before it,
    // and a cut line could pass for a whole one. With from at 0 the line simply starts the file.
    if (start == std::string::npos && from > 0)
        return std::nullopt;
    return tail.substr(start == std::string::npos ? 0 : start + 1);
}

struct DatedLine {
    CivilDate date;
    std::string text;
};

// Copies the file's bytes from offset on into output.
bool copyFrom(const std::string& path, long offset, ReplacingFile& output)
{
    FilePtr file(platform::openForReading(path));
    if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0)
        return false;
    std::vector<char> block(1 << 16);
    std::size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0)
        output.write(std::string_view(block.data(), got));
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. A
    // false result speaks of reading only, as writing is settled by the caller's commit().
    return !std::ferror(file.get());
}

} // namespace

std::optional<CivilDate> newestSavedDay(const std::string& resultPath, const ConversionContext& context)
{
    if (!fileExists(resultPath))
        return std::nullopt;
    const SavedForm form(context);
    LineReader input(resultPath, false);
    std::string header, first;
    if (!input.isOpen() || !input.next(header) || header != form.header() || !input.next(first))
        return std::nullopt;
    const std::optional<std::string> last = lastLine(resultPath);
    if (!last)
        return std::nullopt;
    const std::optional<CivilDate> firstDay = form.dateOf(first);
    const std::optional<CivilDate> lastDay = form.dateOf(*last);
    if (!firstDay || !lastDay)
        return std::nullopt;
    // Only the first and last days are compared. A result of a single day counts as ascending, so
    // it also passes the oldest-first check below.
    const bool ascending = dayNumber(*firstDay) <= dayNumber(*lastDay);
    if (form.oldestFirst() && !ascending)
        return std::nullopt;
    return ascending ? lastDay : firstDay;
}

NewDaysOutcome addNewDays(const std::string& resultPath, const std::string& freshPath, const CivilDate& newest,
                          const ConversionContext& context, bool adding, std::vector<std::string>* checkLines)
{
    const SavedForm form(context);
    const std::int64_t newestNumber = dayNumber(newest);

    // The fresh file is a few days: the overlap, then what is new.
    std::vector<DatedLine> overlap, added;
    std::int64_t oldestFresh = newestNumber;
    {
        LineReader fresh(freshPath, false);
        std::string line;
        if (!fresh.isOpen() || !fresh.next(line) || line != form.header())
            return NewDaysOutcome::Differs;
        while (fresh.next(line)) {
            const std::optional<CivilDate> date = form.dateOf(line);
            if (!date)
                return NewDaysOutcome::Differs;
            const std::int64_t number = dayNumber(*date);
            // With newest at 5 March and fresh days 1, 4, 5, 6 and 7 March, the overlap is 1, 4
            // and 5, added is 6 and 7, and oldestFresh is 1 March.
            oldestFresh = std::min(oldestFresh, number);
            (number <= newestNumber ? overlap : added).push_back({*date, line});
        }
        // A read error also ends the loop, and a fresh file cut short must not pass for a complete
        // one.
        if (fresh.failed())
            return NewDaysOutcome::Differs;
    }
    if (overlap.empty())
        return NewDaysOutcome::Differs;

    // The saved days from the fresh file's oldest on, in the file's order, must be the overlap.
    bool savedAscending = form.oldestFirst();
    {
        LineReader saved(resultPath, false);
        std::string line;
        if (!saved.isOpen() || !saved.next(line) || line != form.header())
            return NewDaysOutcome::Differs;
        std::size_t matched = 0;
        std::optional<std::int64_t> firstDay;
        while (saved.next(line)) {
            const std::optional<CivilDate> date = form.dateOf(line);
            if (!date)
                return NewDaysOutcome::Differs;
            const std::int64_t number = dayNumber(*date);
            // The direction is taken from the file itself and set before the break below can leave
            // the loop. A file with one day keeps the form's own order.
            if (firstDay && number != *firstDay)
                savedAscending = number > *firstDay;
            if (!firstDay)
                firstDay = number;
            // In an oldest-first file these are the older days ahead of the overlap, so reading
            // goes on; matched is still 0 there.
            if (number < oldestFresh) {
                if (matched == overlap.size())
                    break; // newest first: the rest is older still
                continue;
            }
            // Also refuses a saved line in the overlap's range after all of the overlap has
            // matched, such as a day the service no longer sends.
            if (matched == overlap.size() || overlap[matched].text != line)
                return NewDaysOutcome::Differs;
            ++matched;
        }
        if (saved.failed() || matched != overlap.size())
            return NewDaysOutcome::Differs;
    }
    // The new days run the way the saved ones do.
    auto runsAscending = [](const std::vector<DatedLine>& lines) {
        return lines.size() < 2 || dayNumber(lines.front().date) < dayNumber(lines.back().date);
    };
    auto runsDescending = [](const std::vector<DatedLine>& lines) {
        return lines.size() < 2 || dayNumber(lines.front().date) > dayNumber(lines.back().date);
    };
    // Both lists must run like the saved file, since lines are added in the order they came and
    // never sorted. Lists of fewer than two lines fit either way.
    if (savedAscending ? !runsAscending(overlap) || !runsAscending(added)
                       : !runsDescending(overlap) || !runsDescending(added))
        return NewDaysOutcome::Differs;
    // checkLines is left untouched on this path, as on every failure.
    if (!adding || added.empty())
        return NewDaysOutcome::Added;

    ReplacingFile output(resultPath);
    if (!output.isOpen()) {
        context.noteFailure(IoError::cannotCreate(resultPath, output.error()).what());
        return NewDaysOutcome::WriteFailed;
    }
    bool copied = true;
    if (savedAscending) {
        // Needs a saved file that ends in a line break, or the first new day would join its last
        // line; newestSavedDay accepts no other.
        copied = copyFrom(resultPath, 0, output);
        for (const DatedLine& line : added) {
            output.write(line.text);
            output.write("\r\n");
        }
    } else {
        output.write(form.header());
        output.write("\r\n");
        for (const DatedLine& line : added) {
            output.write(line.text);
            output.write("\r\n");
        }
        // The offset skips the saved header and its two-byte line break, as the header has just
        // been written anew: 20 + 2 = 22 for "Date,AdjClose,Volume".
        copied = copyFrom(resultPath, long(form.header().size() + 2), output);
    }
    if (!copied) {
        context.noteFailure(IoError::cannotRead(resultPath, errno).what());
        return NewDaysOutcome::WriteFailed;
    }
    if (!output.commit()) {
        context.noteFailure(IoError::cannotWrite(resultPath, output.error()).what());
        return NewDaysOutcome::WriteFailed;
    }
    if (checkLines) {
        checkLines->assign(1, form.header());
        // The saved day that touches the new ones: with 5 March saved and 6 and 7 added, the lines
        // after the header are 5, 6, 7 or, newest first, 7, 6, 5.
        const std::string& saved = savedAscending ? overlap.back().text : overlap.front().text;
        if (savedAscending)
            checkLines->push_back(saved);
        for (const DatedLine& line : added)
            checkLines->push_back(line.text);
        if (!savedAscending)
            checkLines->push_back(saved);
    }
    return NewDaysOutcome::Added;
}

} // namespace pelmora
