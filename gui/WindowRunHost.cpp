/*
 * Connects a download run to a window: it locks the controls, shows the progress, puts the run's
 * questions to the user and gathers what became of each entry. The order is begin(),
 * trackOutcomes() if results are wanted, the calls the run makes, then end(), which hands the
 * results over and unlocks the window. ESC, Done and a close all ask for a stop through one token;
 * m_stopIsFinal marks the last two, after which the run opens no message box. List rows are the
 * index that ties entries, outcomes and m_wanted together.
 */
#include "WindowRunHost.h"

#include "Dialogs.h"
#include "DownloadCheckList.h"
#include "EscKeyWatcher.h"
#include "TickerText.h"
#include "Translation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void restoreDefaultCursor()
{
    // Override cursors form a stack, so a single restore would only uncover the cursor set before;
    // the loop empties it.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

WindowRunHost::WindowRunHost(const Controls& controls, Dialogs* dialogs, EscKeyWatcher* esc)
    : m_controls(controls), m_dialogs(dialogs), m_esc(esc)
{
    // ESC pressed during a run stops it, also in the middle of a request.
    if (m_esc)
        QObject::connect(m_esc, &EscKeyWatcher::pressed, m_controls.form, [this] {
            // Outside a run the key leaves the token alone.
            if (m_running)
                stopToken().requestStop();
        });
}

QString WindowRunHost::listCaptionFor(int count)
{
    return tr("Download List - %1").arg(count);
}

void WindowRunHost::begin()
{
    m_running = true;
    m_stopIsFinal = false;
    m_closeAsked = false;
    m_refused = false;
    m_outcomes.reset();
    m_lastOutcomes.clear();
    // A stop left from the last run would end this one at once. The withdrawal has to come before
    // the look at ESC below, or it would cancel that request too.
    stopToken().withdraw();
    if (m_esc && m_esc->isDown())
        stopToken().requestStop();
    for (QWidget* w : m_controls.locked)
        w->setEnabled(false);
    m_controls.tickerEdit->setReadOnly(true);
    m_controls.form->setToolTip(tr("Press and hold ESC key to abort download"));
    m_controls.done->setFocus();
}

void WindowRunHost::trackOutcomes(std::function<QString(const std::string&)> outputOf, bool holdSaved)
{
    const DownloadCheckList* list = m_controls.list;
    // The rows to report are noted now, since setEntryState() can change the states during the
    // run. This call has to follow begin(), which drops the tracker.
    m_wanted.assign(std::size_t(list->count()), false);
    for (int row = 0; row < list->count(); ++row)
        m_wanted[std::size_t(row)] = list->state(row) == pelmora::EntryState::Unchecked;
    m_outcomes.emplace(list->entries(), std::move(outputOf), holdSaved);
}

void WindowRunHost::failConverted(const QString& reason)
{
    if (m_outcomes)
        m_outcomes->failConverted(reason);
}

void WindowRunHost::fetchFailed(int index, const std::string& reason)
{
    // An index outside the list leaves the name empty, and askTryRemaining() then adds no ticker
    // line.
    m_lastFailed = index >= 0 && index < m_controls.list->count() ? m_controls.list->entryText(index) : QString();
    if (m_outcomes)
        m_outcomes->fetchFailed(index, shownCoreText(reason));
}

void WindowRunHost::entryChecked(int index, const std::vector<std::string>& warnings)
{
    if (m_outcomes)
        m_outcomes->checked(index, warnings);
}

void WindowRunHost::entryConverted(int index, const std::string& downloadPath, bool saved,
                                   const std::string& failure)
{
    if (m_outcomes)
        m_outcomes->converted(index, downloadPath, saved, failure);
}

bool WindowRunHost::end()
{
    m_wasStopped = stopRequested();
    if (m_outcomes) {
        // The outcomes are copied after finish() and before the reset. With three rows of which
        // the second was already checked, rows 0 and 2 are handed over.
        m_outcomes->finish(m_refused, stopRequested());
        for (int row = 0; row < m_outcomes->count(); ++row)
            if (m_wanted[std::size_t(row)])
                m_lastOutcomes.push_back({row, m_outcomes->outcomes()[std::size_t(row)]});
        m_outcomes.reset();
    }
    m_controls.form->setToolTip(tr("Press F1 key for Help"));
    restoreDefaultCursor();
    m_controls.done->setText(tr("Done"));
    m_controls.done->setFocus();
    m_running = false;
    for (QWidget* w : m_controls.locked)
        w->setEnabled(true);
    m_controls.tickerEdit->setReadOnly(false);
    // Kept before the flag is cleared, so one request to close is reported once.
    const bool closeAsked = m_closeAsked;
    m_closeAsked = false;
    return closeAsked;
}

void WindowRunHost::stopRun()
{
    m_stopIsFinal = true;
    stopToken().requestStop();
}

void WindowRunHost::closeWhenEnded()
{
    m_closeAsked = true;
    stopRun();
}

int WindowRunHost::entryCount() const
{
    return m_controls.list->count();
}

std::string WindowRunHost::entryText(int index) const
{
    return toAnsi(m_controls.list->entryText(index)).toStdString();
}

pelmora::EntryState WindowRunHost::entryState(int index) const
{
    return m_controls.list->state(index);
}

void WindowRunHost::setEntryState(int index, pelmora::EntryState state)
{
    if (index < 0 || index >= m_controls.list->count())
        return;
    m_controls.list->setState(index, state);
}

void WindowRunHost::processMessages()
{
    // Clicks and keys are handled in here, in the middle of the run, which is why begin() locks
    // controls and handlers need isRunning().
    QCoreApplication::processEvents();
}

void WindowRunHost::beginFetching(int toFetch)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_controls.done->setText(tr("Wait..."));
    QProgressBar* progress = m_controls.progress;
    // A range of 0..0 would show the busy animation; nothing to fetch is an empty bar.
    progress->setRange(0, qMax(toFetch, 1));
    progress->setValue(0);
    progress->setVisible(true);
    progress->setEnabled(true);
}

void WindowRunHost::showFetching(int number, int total)
{
    m_controls.listCaption->setText(tr("Fetching %1 of %2").arg(number).arg(total));
    QProgressBar* progress = m_controls.progress;
    // Each call moves the bar by one, whatever number says; with 3 to fetch, a fourth call leaves
    // it at 3.
    progress->setValue(qMin(progress->value() + 1, progress->maximum()));
}

void WindowRunHost::fetchingEntry(int index)
{
    // The caption and the list follow the ticker under way, not the last one done.
    m_controls.listCaption->setText(tr("Fetching %1 of %2").arg(index + 1).arg(m_controls.list->count()));
    if (index >= 0 && index < m_controls.list->count())
        m_controls.list->scrollToItem(m_controls.list->item(index));
}

void WindowRunHost::endFetching()
{
    restoreDefaultCursor();
    m_controls.progress->setEnabled(false);
    m_controls.progress->setVisible(false);
    m_controls.listCaption->setText(listCaptionFor(m_controls.list->count()));
}

bool WindowRunHost::askTryRemaining(const std::string& problem, bool transportFault)
{
    if (m_stopIsFinal)
        return false; // Done or a close: no question, the run just ends
    QString text = shownCoreText(problem);
    if (transportFault)
        text = tr("We have problem: ") + text;
    // A failure names its ticker; a stop the user asked for is no ticker's.
    if (!m_lastFailed.isEmpty() && !stopRequested())
        text += QStringLiteral("\n\r") + tr("Ticker: %1").arg(m_lastFailed);
    text += QStringLiteral("\n\r") + tr("Try remaining Symbols/Tickers?");
    return m_dialogs->message(m_controls.form, MessageIcon::Warning, text, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void WindowRunHost::runStopped(const std::string& reason)
{
    // Set before the early return, because end() passes it to finish() even when no message is
    // shown.
    m_refused = true;
    if (m_stopIsFinal)
        return; // the user is leaving: the run just ends
    m_dialogs->message(m_controls.form, MessageIcon::Warning, shownCoreText(reason),
                       MessageButtons::Ok);
}
