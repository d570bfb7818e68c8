#pragma once

#include "RegionalSettings.h"
#include "RunOutcomes.h"

#include <QStringList>
#include <QTableWidget>

#include <vector>

// What the last run did with each ticker it set out to fetch: ticker, result, reason,
// the file written, the days that file holds, and what the data checks found in it.
class ResultsView : public QTableWidget {
    Q_OBJECT
public:
    enum Column { TickerColumn, ResultColumn, ReasonColumn, FileColumn, DaysColumn, WarningsColumn, ColumnCount };

    explicit ResultsView(QWidget* parent = nullptr);

    // The days of each saved file are read from it, in the regional form it was written in.
    void showOutcomes(const std::vector<TickerOutcome>& outcomes, const pelmora::RegionalSettings& regional);
    // The data checks' findings on a ticker's file, one a line.

    // The text of a cell, for tests and the clipboard.
    QString cellText(int row, Column column) const;
};

// The number of days in a saved file, or -1 when it is not a file of daily bars that
// can be read whole (the daily-update file holds many tickers).
int savedDayCount(const QString& file, const pelmora::RegionalSettings& regional);
