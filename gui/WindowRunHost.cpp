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
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

WindowRunHost::WindowRunHost(const Controls& controls, Dialogs* dialogs, EscKeyWatcher* esc)
    : m_controls(controls), m_dialogs(dialogs), m_esc(esc)
{
    // ESC pressed during a run stops it, also in the middle of a request.
    if (m_esc)
        QObject::connect(m_esc, &EscKeyWatcher::pressed, m_controls.form, [this] {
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
    stopToken().withdraw();
    if (m_esc && m_esc->isDown())
        stopToken().requestStop();
    for (QWidget* w : m_controls.locked)
        w->setEnabled(false);
    m_controls.tickerEdit->setReadOnly(true);
    m_controls.form->setToolTip(tr("Press and hold ESC key to abort download"));
    m_controls.done->setFocus();
}

bool WindowRunHost::end()
{
    m_controls.form->setToolTip(tr("Press F1 key for Help"));
    restoreDefaultCursor();
    m_controls.done->setText(tr("Done"));
    m_controls.done->setFocus();
    m_running = false;
    for (QWidget* w : m_controls.locked)
        w->setEnabled(true);
    m_controls.tickerEdit->setReadOnly(false);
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
    progress->setValue(qMin(progress->value() + 1, progress->maximum()));
}

void WindowRunHost::scrollList()
{
    m_controls.list->scrollOneLineDown();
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
    text += QStringLiteral("\n\r") + tr("Try remaining Symbols/Tickers?");
    return m_dialogs->message(m_controls.form, MessageIcon::Warning, text, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void WindowRunHost::runStopped(const std::string& reason)
{
    if (m_stopIsFinal)
        return; // the user is leaving: the run just ends
    m_dialogs->message(m_controls.form, MessageIcon::Warning, shownCoreText(reason),
                       MessageButtons::Ok);
}
