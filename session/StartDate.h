#pragma once

#include <QDate>

namespace pelmora {
struct SourceRow;
}

// Today as the program's clock has it (tests pin it).
QDate clockToday();

// The start dates a run may ask from: ten years back at the earliest, a week back at the
// latest; a year back unless the user picks another.
struct StartDateRange {
    QDate earliest;
    QDate latest;
    QDate initial;

    bool holds(const QDate& date) const { return date >= earliest && date <= latest; }
};
StartDateRange startDateRange(const QDate& today);

// A source that sends weekly data for long ranges does so from about five years back:
// the user is told before such a run.
bool startGivesWeeklyData(const pelmora::SourceRow& source, const QDate& start, const QDate& today);
