#pragma once

#include "SavedHistory.h"

#include <QList>
#include <QString>

// A label under the chart: at the first day of a new week, month, quarter or year.
struct DateTick {
    int index = 0; // the day's index in the history
    QString label;

    friend bool operator==(const DateTick&, const DateTick&) = default;
};

// The labels for the days first to last: the finest of weeks, months, quarters, years
// and spans of years that gives at most maxTicks of them. Days are labelled "21 Jun",
// months and quarters "Jun 2013", years "2013", with the regional month names. No label
// comes twice.
QList<DateTick> dateTicks(const SavedHistory& history, int first, int last, int maxTicks);
