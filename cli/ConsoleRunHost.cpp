/*
 * Tells the progress of an unattended download on a stream and turns interrupts into a stop
 * request. The run's callbacks record results in m_outcomes, and those that can end a ticker then
 * call tellEnded(), which prints the lines now due. m_states and m_outcomes share the list's
 * indexes. finish() comes last, since its summary counts what the earlier calls recorded.
 */
#include "ConsoleRunHost.h"

#include "FetchLoop.h"
#include "TickerText.h"
#include "Translation.h"

#include <QFile>

#include <atomic>
#include <csignal>

namespace {

// The token an interrupt sets; a lock-free pointer, so the handler may read it.
std::atomic<pelmora::StopToken*> interruptStop{nullptr};
static_assert(std::atomic<pelmora::StopToken*>::is_always_lock_free);

void onInterrupt(int)
{
    // The pointer is loaded once, so the null test and the call see the same token; null means no
    // StopOnInterrupt is alive.
    if (pelmora::StopToken* token = interruptStop.load())
        token->requestStop();
}

void handleInterrupts(void (*handler)(int))
{
    for (const int number : {SIGINT, SIGTERM}) {
#ifdef Q_OS_WIN
        // Windows puts the usual handling back itself before it calls a handler.
        std::signal(number, handler);
#else
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = handler == SIG_DFL ? 0 : SA_RESETHAND; // the next one ends the program
        sigaction(number, &action, nullptr);
#endif
    }
}

} // namespace

StopOnInterrupt::StopOnInterrupt(pelmora::StopToken& token)
{
    // The token goes in before the handlers, so the first signal already finds it. There is one
    // pointer for the whole program, so two of these objects must not live at once.
    interruptStop.store(&token);
    handleInterrupts(onInterrupt);
}

StopOnInterrupt::~StopOnInterrupt()
{
    // The opposite order to the constructor: signals go back to their default first, and only then
    // is the token forgotten.
    handleInterrupts(SIG_DFL);
    interruptStop.store(nullptr);
}

ConsoleRunHost::ConsoleRunHost(const QStringList& tickers, std::FILE* progress,
                               std::function<QString(const std::string&)> outputOf, bool holdSaved)
    : m_states(std::size_t(tickers.size()), pelmora::EntryState::Unchecked),
      m_outcomes(tickers, std::move(outputOf), holdSaved), m_progress(progress)
{}

int ConsoleRunHost::entryCount() const
{
    return m_outcomes.count();
}

std::string ConsoleRunHost::entryText(int index) const
{
    return toAnsi(m_outcomes.outcomes()[std::size_t(index)].ticker).toStdString();
}

pelmora::EntryState ConsoleRunHost::entryState(int index) const
{
    return m_states[std::size_t(index)];
}

void ConsoleRunHost::setEntryState(int index, pelmora::EntryState state)
{
    if (index >= 0 && index < entryCount())
        m_states[std::size_t(index)] = state;
}

bool ConsoleRunHost::askTryRemaining(const std::string&, bool)
{
    return !stopRequested(); // the failure is told already; the others are still wanted
}

void ConsoleRunHost::runStopped(const std::string& reason)
{
    m_refused = true;
    const QString line = tr("pelmora: %1").arg(shownCoreText(reason)) + u'\n';
    std::fputs(line.toLocal8Bit().constData(), m_progress);
    std::fflush(m_progress);
}

void ConsoleRunHost::tellEnded()
{
    const std::vector<TickerOutcome>& outcomes = m_outcomes.outcomes();
    for (; m_nextToTell < entryCount() && m_outcomes.hasEnded(m_nextToTell); ++m_nextToTell) {
        const TickerOutcome& outcome = outcomes[std::size_t(m_nextToTell)];
        const QString told = !outcome.saved               ? tr("failed: %1").arg(outcome.reason)
                             : outcome.warnings.isEmpty() ? tr("saved")
                                                          : tr("saved; warnings: %1").arg(outcome.warnings);
        // The two-string arg() fills %3 and %4 in one pass, so a percent sign and digit inside the
        // ticker or reason are not taken for a placeholder.
        const QString line =
            QStringLiteral("%1/%2 %3 %4\n").arg(m_nextToTell + 1).arg(entryCount()).arg(outcome.ticker, told);
        std::fputs(line.toLocal8Bit().constData(), m_progress);
    }
    std::fflush(m_progress);
}

void ConsoleRunHost::fetchFailed(int index, const std::string& reason)
{
    m_outcomes.fetchFailed(index, shownCoreText(reason));
    tellEnded();
}

void ConsoleRunHost::entryChecked(int index, const std::vector<std::string>& warnings)
{
    m_outcomes.checked(index, warnings);
}

void ConsoleRunHost::entryConverted(int index, const std::string& downloadPath, bool saved, const std::string& failure)
{
    m_outcomes.converted(index, downloadPath, saved, failure);
    tellEnded();
}

void ConsoleRunHost::confirmSaved()
{
    m_outcomes.confirmSaved();
    tellEnded();
}

void ConsoleRunHost::failConverted(const QString& reason)
{
    m_outcomes.failConverted(reason);
    tellEnded();
}

void ConsoleRunHost::finish()
{
    // The leftovers are settled and told before anything is counted; failed is then the remainder,
    // so 10 tickers with 7 saved give 3 failed.
    m_outcomes.finish(m_refused, stopRequested());
    tellEnded();
    QString summary =
        tr("%1 tickers: %2 saved, %3 failed").arg(entryCount()).arg(savedCount()).arg(entryCount() - savedCount());
    if (const int warned = m_outcomes.warnedCount(); warned > 0)
        summary += tr(", %1 with warnings").arg(warned);
    summary += u'\n';
    std::fputs(summary.toLocal8Bit().constData(), m_progress);
    std::fflush(m_progress);
}
