/*
 * Shows a run's outcomes as a read-only table, one row a ticker, and counts the days in the files
 * that were saved. Each call of showOutcomes rebuilds the table from the vector it is given, and
 * the vector itself is not kept. The day counts come from reading every saved file again through
 * SavedHistory, so a refill takes longer the more files there are.
 */
#include "ResultsView.h"

#include "SavedHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

int savedDayCount(const QString& file, const pelmora::RegionalSettings& regional)
{
    SavedHistory history;
    // Zero would be a real count, so -1 marks the file that cannot be read; showOutcomes leaves
    // the cell empty for it.
    return history.read(file, regional) ? int(history.days().size()) : -1;
}

ResultsView::ResultsView(QWidget* parent) : QTableWidget(0, ColumnCount, parent)
{
    // The labels must stand in the order of the Column enum, which also numbers the cells.
    setHorizontalHeaderLabels({tr("Ticker"), tr("Result"), tr("Reason"), tr("File"), tr("Days"), tr("Warnings")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // One line a ticker, as many as the window's height holds.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(false);
}

void ResultsView::showOutcomes(const std::vector<TickerOutcome>& outcomes, const pelmora::RegionalSettings& regional)
{
    // Going through zero rows deletes the old items with their colours and tooltips before the new
    // rows are made.
    setRowCount(0);
    setRowCount(int(outcomes.size()));
    for (int row = 0; row < int(outcomes.size()); ++row) {
        const TickerOutcome& outcome = outcomes[std::size_t(row)];
        auto cell = [&](Column column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setToolTip(text);
            if (!outcome.saved)
                item->setForeground(Qt::darkRed);
            // The table takes ownership of the item and deletes it.
            setItem(row, column, item);
        };
        cell(TickerColumn, outcome.ticker);
        cell(ResultColumn, outcome.saved ? tr("saved") : tr("failed"));
        cell(ReasonColumn, outcome.reason);
        cell(FileColumn, QDir::toNativeSeparators(outcome.file));
        // A failed ticker is not looked up on disk, and its Days cell stays empty.
        const int days = outcome.saved ? savedDayCount(outcome.file, regional) : -1;
        cell(DaysColumn, days >= 0 ? QString::number(days) : QString());
        cell(WarningsColumn, outcome.warnings);
    }
    resizeColumnsToContents();
}

QString ResultsView::cellText(int row, Column column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}
