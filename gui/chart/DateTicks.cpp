/*
 * Picks date labels by trial: dateTicks walks a table of spacings from days up to centuries, and
 * ticksFor tries each one over the whole range. A try is dropped as soon as it needs one label too
 * many, and the first spacing that fits wins. A label stands where periodOf differs between a day
 * and the day before it, so weekends and holidays need no special case.
 */
#include "DateTicks.h"

#include <QSet>

#include <optional>

namespace {

enum class Step { Day, Week, Month, Quarter, Year };

struct Spacing {
    Step step;
    int years; // for Step::Year: every 1, 2, 5, ... years
};

// The order matters: dateTicks takes the first spacing that fits, so a finer one has to stand
// before a coarser one.
constexpr Spacing spacings[] = {
    {Step::Day, 0},  {Step::Week, 0},  {Step::Month, 0}, {Step::Quarter, 0}, {Step::Year, 1},   {Step::Year, 2},
    {Step::Year, 5}, {Step::Year, 10}, {Step::Year, 20}, {Step::Year, 50},   {Step::Year, 100},
};

// Which period a day falls in; a new period starts where this changes.
qint64 periodOf(const QDate& date, const Spacing& spacing)
{
    // Only a change of the number counts, not its value. June 2013 as a quarter is 2013 * 4 + 5 /
    // 3 = 8053, and July gives 8054. With five-year steps 2014 / 5 is 402 and 2015 / 5 is 403, so
    // the label falls on the first day of 2015.
    switch (spacing.step) {
    case Step::Day:
        return date.toJulianDay();
    case Step::Week:
        // Counting from Monday keeps a week that crosses New Year in one piece.
        return date.addDays(1 - date.dayOfWeek()).toJulianDay(); // its Monday
    case Step::Month:
        return qint64(date.year()) * 12 + date.month() - 1;
    case Step::Quarter:
        return qint64(date.year()) * 4 + (date.month() - 1) / 3;
    case Step::Year:
        return date.year() / spacing.years;
    }
    return 0;
}

QString labelOf(const SavedHistory& history, const QDate& date, Step step)
{
    const QString month = QString::fromStdString(history.regional().shortMonthNames[std::size_t(date.month() - 1)]);
    switch (step) {
    case Step::Day:
    case Step::Week:
        return QStringLiteral("%1 %2").arg(date.day()).arg(month);
    case Step::Month:
    case Step::Quarter:
        return QStringLiteral("%1 %2").arg(month).arg(date.year());
    case Step::Year:
        break;
    }
    return QString::number(date.year());
}

// Empty when the spacing gives more than maxTicks labels.
std::optional<QList<DateTick>> ticksFor(const SavedHistory& history, int first, int last, const Spacing& spacing,
                                        int maxTicks)
{
    const QList<HistoryDay>& days = history.days();
    QList<DateTick> ticks;
    QSet<QString> seen;
    for (int i = first; i <= last; ++i) {
        // The day before first is looked at too, so a range that begins in mid-month gets no label
        // at its left edge. Day 0 has no day before it and counts as a start.
        const bool starts = i == 0 || periodOf(days[i - 1].date, spacing) != periodOf(days[i].date, spacing);
        if (!starts)
            continue;
        // Checked before adding, so exactly maxTicks labels still pass and the next start rejects
        // the spacing.
        if (ticks.size() == maxTicks)
            return std::nullopt;
        QString label = labelOf(history, days[i].date, spacing.step);
        // Day and week labels carry no year, so "3 Jun" can come up again in a later year; the
        // later one becomes "3 Jun 2014".
        if (seen.contains(label))
            label += QStringLiteral(" %1").arg(days[i].date.year());
        if (seen.contains(label))
            continue;
        seen.insert(label);
        ticks.append({i, label});
    }
    return ticks;
}

} // namespace

QList<DateTick> dateTicks(const SavedHistory& history, int first, int last, int maxTicks)
{
    if (maxTicks <= 0 || first > last || first < 0 || last >= history.days().size())
        return {};
    for (const Spacing& spacing : spacings) {
        if (std::optional<QList<DateTick>> ticks = ticksFor(history, first, last, spacing, maxTicks))
            return *ticks;
    }
    // Reached when even steps of a hundred years give too many labels.
    return {};
}
