/*
 * Turns the clock's day into the limits and default of a start date by counting days back from it,
 * and tells from the same day whether a start reaches into the weekly range.
 */
#include "StartDate.h"

#include "Clock.h"
#include "SourceTable.h"

namespace {
constexpr int EarliestDaysBack = 3650;
constexpr int LatestDaysBack = 7;
constexpr int InitialDaysBack = 365;
constexpr int WeeklyDaysBack = 1800;
} // namespace

QDate clockToday()
{
    const std::chrono::year_month_day now = pelmora::Clock::today();
    return QDate(int(now.year()), int(unsigned(now.month())), int(unsigned(now.day())));
}

StartDateRange startDateRange(const QDate& today)
{
    return {today.addDays(-EarliestDaysBack), today.addDays(-LatestDaysBack), today.addDays(-InitialDaysBack)};
}

bool startGivesWeeklyData(const pelmora::SourceRow& source, const QDate& start, const QDate& today)
{
    // The comparison is strict: a start exactly 1800 days back is still daily, 1801 days back is
    // weekly.
    return source.weeklyForLongRanges && start < today.addDays(-WeeklyDaysBack);
}
