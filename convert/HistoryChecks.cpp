/*
 * Reads a saved price history line by line and reports what looks wrong in it as short texts. The
 * header line settles the form, and each later line becomes a CheckedDay that goes to a
 * HistoryChecker, which compares it with the last day it accepted and keeps a count and a first
 * date per kind of warning. The header must come before the days, because it decides where the
 * fields of a day lie. A line that cannot be read ends the check with a single "not checked" text
 * in place of the warnings gathered so far.
 */
#include "HistoryChecks.h"

#include "Conversion.h"
#include "MetaStockText.h"
#include "NumberText.h"
#include "SplitToList.h"
#include "TextFiles.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace pelmora {

namespace {

// A split of 2 for 1 left unadjusted takes 100 to 50, a change of 0.5, and is told; one of 3 for 2
// takes 90 to 60, about 0.33, and is not.
constexpr double BigChangeRatio = 0.40;
constexpr int WeekOfWeekdays = 5;

// Adding 5 gives Monday to Friday the remainders 0 to 4: day 2, a Monday, gives 7 % 7 = 0, while
// day 0 gives 5 and is no weekday.
bool isWeekday(std::int64_t number)
{
    // Day 0, 30 December 1899, was a Saturday.
    return (number + 5) % 7 < 5;
}

// More than a week of weekdays lies strictly between the two days (older first).
bool weekdaysGap(std::int64_t older, std::int64_t newer)
{
    // Both end days are left out of the count. From a Friday to the Monday ten days later five
    // weekdays lie between, which is no gap; to the Tuesday after it there are six, which is one.
    // The loop stops at the sixth, so a gap of years costs no more than one of two weeks.
    int weekdays = 0;
    for (std::int64_t n = older + 1; n < newer; ++n)
        if (isWeekday(n) && ++weekdays > WeekOfWeekdays)
            return true;
    return false;
}

std::string isoDate(const CivilDate& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The singular goes with exactly 1: "1 day", "2 days".
std::string counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// The decimal sign is a point whatever the regional settings say; those matter for the dates
// alone.
std::optional<double> number(std::string_view text)
{
    return parseFloat(text, '.');
}

} // namespace

// The date is kept for the first hit alone, so "first" means first in the file's order, which in a
// newest-first file is the latest day.
void HistoryChecker::note(WarningKind kind, const CivilDate& date)
{
    Found& found = m_found[int(kind)];
    if (found.count++ == 0)
        found.first = date;
}

// A day is first checked by itself, then against m_previous. The checks within the day come first,
// so a repeated or misplaced day still has its prices looked at.
void HistoryChecker::add(const CheckedDay& day)
{
    // With the high below the low no price can lie inside the range, so such a day is told once
    // and not also as OutsideRange.
    if (day.hasRange) {
        if (day.high < day.low)
            note(WarningKind::HighBelowLow, day.date);
        else if (day.open < day.low || day.open > day.high || day.close < day.low || day.close > day.high)
            note(WarningKind::OutsideRange, day.date);
    }
    if (day.close <= 0 || (day.hasRange && (day.open <= 0 || day.high <= 0 || day.low <= 0)))
        note(WarningKind::NotPositive, day.date);

    if (m_havePrevious) {
        const std::int64_t before = dayNumber(m_previous.date);
        const std::int64_t now = dayNumber(day.date);
        if (now == before) {
            note(WarningKind::Twice, day.date);
            return; // the day before stays the one to compare with
        }
        // The first two days with different dates settle the order for the rest of the file.
        const int step = now > before ? 1 : -1;
        if (m_order == 0)
            m_order = step;
        // A stray day does not become m_previous, so it counts once and its neighbours are still
        // compared with each other. Of the days 5, 4, 6, 3 in a newest-first file only the 6 is
        // told, and the 3 is compared with the 4.
        if (step != m_order) {
            note(WarningKind::OutOfOrder, day.date);
            return;
        }
        // Sorted by time, not by place in the file, so gaps and changes come out the same for both
        // file orders and are dated by the later day.
        const CheckedDay& older = step > 0 ? m_previous : day;
        const CheckedDay& newer = step > 0 ? day : m_previous;
        if (weekdaysGap(dayNumber(older.date), dayNumber(newer.date)))
            note(WarningKind::Gap, newer.date);
        // Both closes must be above 0: the older one is the divisor, and a price of 0 or below is
        // already told as NotPositive.
        if (older.close > 0 && newer.close > 0 && std::fabs(newer.close / older.close - 1.0) > BigChangeRatio)
            note(WarningKind::BigChange, newer.date);
    }
    m_previous = day;
    m_havePrevious = true;
}

// Kinds with a count of 0 add no text, so an empty list means that nothing was found.
std::vector<std::string> HistoryChecker::warnings() const
{
    std::vector<std::string> out;
    auto first = [this](WarningKind kind) { return " (first " + isoDate(m_found[int(kind)].first) + ')'; };
    auto count = [this](WarningKind kind) { return m_found[int(kind)].count; };
    if (const int n = count(WarningKind::OutOfOrder))
        out.push_back(counted(n, "day", "days") + " out of order" + first(WarningKind::OutOfOrder));
    if (const int n = count(WarningKind::Twice))
        out.push_back(counted(n, "day", "days") + " twice" + first(WarningKind::Twice));
    if (const int n = count(WarningKind::HighBelowLow))
        out.push_back(counted(n, "day", "days") + " with the high below the low" + first(WarningKind::HighBelowLow));
    if (const int n = count(WarningKind::OutsideRange))
        out.push_back(counted(n, "day", "days") + " with the open or close outside the day's range" +
                      first(WarningKind::OutsideRange));
    if (const int n = count(WarningKind::NotPositive))
        out.push_back(counted(n, "day", "days") + " with a price of 0 or below" + first(WarningKind::NotPositive));
    // This count comes from the conversion and not from the file, so there is no first date to
    // give.
    if (m_leftOut > 0)
        out.push_back(counted(m_leftOut, "day", "days") + " with a missing value left out");
    // The date noted is that of the day after the gap, hence "first before".
    if (const int n = count(WarningKind::Gap))
        out.push_back(counted(n, "gap", "gaps") + " of more than a week of weekdays (first before " +
                      isoDate(m_found[int(WarningKind::Gap)].first) + ')');
    if (const int n = count(WarningKind::BigChange))
        out.push_back(counted(n, "change", "changes") + " of over 40 % from one day to the next" +
                      first(WarningKind::BigChange));
    return out;
}

namespace {

// The lines of a saved history, one at a time, into a checker.
class SavedLines {
public:
    SavedLines(const RegionalSettings& regional, int daysLeftOut) : m_dates(regional)
    {
        m_checker.addLeftOut(daysLeftOut);
    }

    // The header line; false for one of no form Pelmora writes.
    bool header(const std::string& line)
    {
        // The match is exact, letter case included. MetaStockHeader carries its own line end,
        // which a line from the reader lacks, so it is added for the comparison.
        if (line == QuoteHeader)
            m_form = Form::Quotes;
        else if (line == "Date,AdjClose,Volume" || line == "Date,Close,Volume")
            m_form = Form::CloseOnly;
        else if (line + "\r\n" == MetaStockHeader)
            m_form = Form::MetaStock;
        else
            return false;
        return true;
    }

    // A day's line; empty, or why the file cannot be checked.
    std::optional<std::string> day(std::string_view line)
    {
        if (line.empty())
            return std::nullopt;
        // The fields are views into line and hold only during this call; the list itself is a
        // member so that its memory serves the next line.
        m_fields.clear();
        splitToList(line, ",", m_fields);
        CheckedDay day;
        std::optional<CivilDate> date;
        // In the quote forms the date is field 0 and the prices start at 1. A MetaStock line has
        // two fields before its date, so the date is field 2 and the prices start at 3.
        std::size_t firstPrice = 1;
        if (m_form == Form::MetaStock) {
            if (m_fields.size() != 9)
                return "not checked: a line is not a MetaStock day";
            date = readMetaStockDate(m_fields[2]);
            firstPrice = 3;
        } else {
            if (m_fields.size() != (m_form == Form::Quotes ? 6u : 3u))
                return "not checked: a line has another number of fields";
            date = m_dates.parse(m_fields[0]);
        }
        if (!date)
            return "not checked: a date cannot be read";
        day.date = *date;
        day.hasRange = m_form != Form::CloseOnly;
        if (day.hasRange) {
            const auto open = number(m_fields[firstPrice]), high = number(m_fields[firstPrice + 1]),
                       low = number(m_fields[firstPrice + 2]), close = number(m_fields[firstPrice + 3]);
            if (!open || !high || !low || !close)
                return "not checked: a price is not a number";
            day.open = *open;
            day.high = *high;
            day.low = *low;
            day.close = *close;
        } else {
            // This is the close or the adjusted close, as the header said; the checks treat both
            // alike. The volume is not read in any form.
            const auto close = number(m_fields[1]);
            if (!close)
                return "not checked: a price is not a number";
            day.close = *close;
        }
        m_checker.add(day);
        return std::nullopt;
    }

    std::vector<std::string> warnings() const { return m_checker.warnings(); }

private:
    enum class Form { Quotes, CloseOnly, MetaStock };
    Form m_form = Form::Quotes;
    ShortDateFormat m_dates;
    HistoryChecker m_checker;
    std::vector<std::string_view> m_fields;
};

} // namespace

// The warnings are returned only after the whole file was read.
std::vector<std::string> checkSavedHistory(const std::string& path, const RegionalSettings& regional, int daysLeftOut)
{
    SavedLines saved(regional, daysLeftOut);
    LineReader input(path, false);
    std::string line;
    if (!input.isOpen() || !input.next(line))
        return {"not checked: the file cannot be read"};
    if (!saved.header(line))
        return {"not checked: not a history file Pelmora writes"};
    while (input.next(line))
        if (std::optional<std::string> problem = saved.day(line))
            return {*problem};
    // next() also ends the loop when reading fails; without this test a file read in part would be
    // reported as if it were checked to its end.
    if (input.failed())
        return {"not checked: the file cannot be read"};
    return saved.warnings();
}

// Unlike a file, an empty list counts as one without a known header. The lines must come without
// their line ends, or the header will not match.
std::vector<std::string> checkHistoryLines(const std::vector<std::string>& lines, const RegionalSettings& regional,
                                           int daysLeftOut)
{
    SavedLines saved(regional, daysLeftOut);
    if (lines.empty() || !saved.header(lines.front()))
        return {"not checked: not a history file Pelmora writes"};
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (std::optional<std::string> problem = saved.day(lines[i]))
            return {*problem};
    return saved.warnings();
}

// No warnings give an empty text; the separator goes only between two of them.
std::string joinWarnings(const std::vector<std::string>& warnings)
{
    std::string out;
    for (const std::string& warning : warnings) {
        if (!out.empty())
            out += "; ";
        out += warning;
    }
    return out;
}

} // namespace pelmora
