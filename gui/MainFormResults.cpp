// The last run's results: the entries' tooltips, the summary, the results view, retry of
// the failed ones, the save folder, a chart of a saved file; and the window's growing.
#include "MainForm.h"

#include "ChartWindow.h"
#include "Dialogs.h"
#include "ResultsView.h"
#include "SavedHistory.h"
#include "ShellOpener.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

// Call this once the popup menu, the list and m_run exist: the closing updateResultsActions reads
// the run's state and the list's rows.
void MainForm::buildResultsMenu()
{
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    m_retryFailed = m_popupMenu1->addAction(tr("&Retry Failed"), this, &MainForm::retryFailedClick);
    m_retryFailed->setObjectName(QStringLiteral("RetryFailed"));
    m_showChart = m_popupMenu1->addAction(tr("Show C&hart"), this, &MainForm::showChartClick);
    m_showChart->setObjectName(QStringLiteral("ShowChart"));
    m_showResults = m_popupMenu1->addAction(tr("Show R&esults"), this, &MainForm::showResultsClick);
    m_showResults->setObjectName(QStringLiteral("ShowResults"));
    m_saveResults = m_popupMenu1->addAction(tr("Sa&ve Results..."), this, &MainForm::saveResultsClick);
    m_saveResults->setObjectName(QStringLiteral("SaveResults"));
    m_openSaveFolder = m_popupMenu1->addAction(tr("&Open Save Folder"), this, &MainForm::openSaveFolderClick);
    m_openSaveFolder->setObjectName(QStringLiteral("OpenSaveFolder"));
    // The current row and the failures can change without notice to these actions, so their
    // enabling is worked out afresh just before the menu shows.
    connect(m_popupMenu1, &QMenu::aboutToShow, this, &MainForm::updateResultsActions);

    connect(m_downloadChkList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { showChartOf(m_downloadChkList->row(item)); });
    updateResultsActions();
}

// Show Results and Open Save Folder are left alone here and so stay usable in every state. Show
// Chart asks only for a current row with a saved file, so it also works during a run, while Retry
// Failed and Save Results wait for the idle state.
void MainForm::updateResultsActions()
{
    const bool idle = m_run->state() == RunState::Idle;
    bool anyFailed = false;
    for (int row = 0; row < m_downloadChkList->count(); ++row)
        anyFailed = anyFailed || m_downloadChkList->result(row) == DownloadCheckList::Result::Failed;
    const int current = m_downloadChkList->currentRow();
    m_retryFailed->setEnabled(idle && anyFailed);
    m_showChart->setEnabled(current >= 0 && !m_downloadChkList->resultFile(current).isEmpty());
    m_saveResults->setEnabled(idle && !m_lastOutcomes.empty());
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutForSize();
}

// Every position is computed from the defaults and never from the present geometry, so repeated
// resizing adds up no error. A window 50 higher than DefaultHeight gives the list a height of 223
// and puts the buttons at 420 instead of 370. A smaller window counts as the default size, because
// both differences stop at 0.
void MainForm::layoutForSize()
{
    // At the default size every control sits where it was placed; the list takes what
    // is added downwards, the results view what is added across.
    const int down = qMax(0, height() - DefaultHeight);
    const int across = qMax(0, width() - DefaultWidth);
    m_downloadChkList->setGeometry(134, 152, 96, 173 + down);
    // What lies under the list goes down with it.
    m_ckMStokFolder->move(128, 327 + down);
    m_chkNewDays->move(10, 346 + down);
    placeNewDaysBoxes();
    m_edFileName->placeAt(10, 343 + down, 221, 21);
    m_btnGetData->move(18, 370 + down);
    m_btnDone->move(132, 370 + down);
    if (across < MinResultsWidth) {
        // Too narrow a window has no results view at all. The pointer must become null with it,
        // since the other methods test it before use; m_lastOutcomes keeps the data, and a view
        // made later is filled from there.
        delete m_resultsView;
        m_resultsView = nullptr;
        return;
    }
    if (!m_resultsView) {
        m_resultsView = new ResultsView(this);
        m_resultsView->setObjectName(QStringLiteral("ResultsView"));
        m_resultsView->showOutcomes(m_lastOutcomes, m_regional);
        m_resultsView->show();
    }
    // The view starts where the default window ends and leaves 10 free at the right edge and 8
    // above and below.
    m_resultsView->setGeometry(DefaultWidth, 8, across - 10, height() - 16);
}

void MainForm::showRunOutcomes()
{
    const std::vector<RunController::RowOutcome>& rows = m_run->lastOutcomes();
    if (rows.empty())
        return; // nothing was fetched: the earlier results stand
    std::vector<TickerOutcome> outcomes;
    int saved = 0, warned = 0;
    for (const RunController::RowOutcome& row : rows) {
        const TickerOutcome& outcome = row.outcome;
        // The row number dates from the start of the run. If the list is shorter by now the entry
        // gets no mark, but its outcome still counts in the summary and appears in the results
        // view.
        if (row.row < m_downloadChkList->count())
            m_downloadChkList->setResult(
                row.row, outcome.saved ? DownloadCheckList::Result::Saved : DownloadCheckList::Result::Failed,
                outcome.reason, outcome.file, outcome.warnings);
        // The flags add up as 0 or 1. With five rows, four saved and one of those with warnings,
        // saved is 4, warned is 1 and the failures are 5 - 4 = 1.
        saved += outcome.saved;
        warned += outcome.saved && !outcome.warnings.isEmpty();
        outcomes.push_back(outcome);
    }
    m_lastOutcomes = outcomes;
    if (m_resultsView)
        m_resultsView->showOutcomes(m_lastOutcomes, m_regional);
    // Until the next change of the list, its caption tells how the run went.
    // The caption has room for the counts; its tooltip adds the warnings' count.
    auto stopped = [this](const QString& summary) {
        return m_run->wasStopped() ? tr("Stopped: %1").arg(summary) : summary;
    };
    const QString caption = stopped(runSummary(saved, int(rows.size()) - saved));
    m_lblSymList->setToolTip(stopped(runSummary(saved, int(rows.size()) - saved, warned)));
    m_lblSymList->setText(m_lblSymList->fontMetrics().elidedText(caption, Qt::ElideRight, m_lblSymList->width()));
    updateResultsActions();
}

// Empties the summary and the view, if there is one; the results marked on the list's own entries
// and the caption's text are not touched.
void MainForm::clearRunOutcomes()
{
    m_lastOutcomes.clear();
    if (m_resultsView)
        m_resultsView->showOutcomes(m_lastOutcomes, m_regional);
    m_lblSymList->setToolTip(QString());
}

void MainForm::retryFailedClick()
{
    // Only what failed is fetched again; everything else counts as done.
    for (int row = 0; row < m_downloadChkList->count(); ++row)
        m_downloadChkList->setState(row, m_downloadChkList->result(row) == DownloadCheckList::Result::Failed
                                             ? pelmora::EntryState::Unchecked
                                             : pelmora::EntryState::Checked);
    // The retry is an ordinary Get Data and passes through all its checks and questions. The
    // states have to be set before this call, because it picks the entries to fetch by them.
    btnGetDataClick();
}

void MainForm::openSaveFolderClick()
{
    // A save folder that does not exist yet is made first, so that there is something to open. An
    // absent shell service and a failed opening end in the same message.
    QDir().mkpath(m_saveToDir);
    if (!m_services.shell || !m_services.shell->open(QUrl::fromLocalFile(m_saveToDir)))
        showError(tr("The folder \"%1\" could not be opened.").arg(QDir::toNativeSeparators(m_saveToDir)));
}

void MainForm::showChartClick()
{
    showChartOf(m_downloadChkList->currentRow());
}

// Serves both the menu and the double click. A row of -1, which stands for no current entry, is
// dropped silently like one past the end.
void MainForm::showChartOf(int row)
{
    if (row < 0 || row >= m_downloadChkList->count())
        return;
    const QString file = m_downloadChkList->resultFile(row);
    if (file.isEmpty())
        return; // no file of this entry was saved by a run of this session
    SavedHistory history;
    if (!history.read(file, m_regional)) {
        showError(history.errorMessage());
        return;
    }
    // The parent deletes the chart together with the main window, and closing it deletes it
    // earlier. Because of the parent it needs the Qt::Window flag to be a window of its own
    // instead of a child inside the form.
    auto* chart = new ChartWindow(std::move(history), this);
    chart->setWindowFlag(Qt::Window);
    chart->setAttribute(Qt::WA_DeleteOnClose);
    chart->show();
}

// The view is not made here: the resize leads through resizeEvent to layoutForSize, which builds
// it once there is room. A window that is wide enough keeps its size.
void MainForm::showResultsClick()
{
    if (width() < DefaultWidth + MinResultsWidth)
        resize(DefaultWidth + 460, height());
    if (m_resultsView)
        m_resultsView->setFocus();
}

void MainForm::saveResultsClick()
{
    if (m_lastOutcomes.empty())
        return;
    const std::optional<QString> path = m_services.dialogs->chooseSaveFile(
        this, tr("Save Results"), QDir(m_saveToDir).filePath(QStringLiteral("report.csv")), tr("CSV files (*.csv)"));
    // No path means that the dialog was cancelled, which needs no message.
    if (!path)
        return;
    if (!writeRunReport(*path, m_lastOutcomes))
        showError(tr("The results could not be saved in \"%1\".").arg(QDir::toNativeSeparators(*path)));
}
