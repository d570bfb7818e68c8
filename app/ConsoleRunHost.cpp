/*
 * Records what becomes of each ticker in a run without a window and prints it on the progress
 * stream. Failures and conversions come in by index, tell() prints and marks them, and finish()
 * fills in whatever is left and adds the totals. With holdSaved, successes wait in m_held until
 * confirmSaved() prints them or failConverted() makes failures of them. That choice must be made
 * before finish(), which confirms whatever is still held. The vectors for states, outcomes and
 * marks share the ticker's index.
 */
#include "ConsoleRunHost.h"

#include "FetchLoop.h"
#include "TickerText.h"

#include <QFile>

#include <csignal>

namespace {
// The type a signal handler may portably write to; volatile makes each check read it anew. Nothing
// here sets it back, so one interrupt also stops later runs of the process.
volatile std::sig_atomic_t interruptSeen = 0;
void onInterrupt(int)
{
    interruptSeen = 1;
}
} // namespace

void stopRunsOnInterrupt()
{
    // By default either signal would end the process at once, without a summary. Now it only sets
    // the flag, and the run stops where escDown() is asked.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool interrupted()
{
    return interruptSeen != 0;
}

ConsoleRunHost::ConsoleRunHost(const QStringList& tickers, std::FILE* progress,
                               std::function<QString(const std::string&)> outputOf, bool holdSaved)
    : m_states(std::size_t(tickers.size()), pelmora::EntryState::Unchecked),
      m_told(std::size_t(tickers.size()), false), m_progress(progress),
      m_outputOf(std::move(outputOf)), m_holdSaved(holdSaved)
{
    for (const QString& ticker : tickers)
        m_outcomes.push_back({ticker, false, {}, {}});
}

int ConsoleRunHost::entryCount() const
{
    return int(m_outcomes.size());
}

std::string ConsoleRunHost::entryText(int index) const
{
    return toAnsi(m_outcomes[std::size_t(index)].ticker).toStdString();
}

pelmora::EntryState ConsoleRunHost::entryState(int index) const
{
    return m_states[std::size_t(index)];
}

void ConsoleRunHost::setEntryState(int index, pelmora::EntryState state)
{
    // An index outside the list is ignored here, whereas entryText() and entryState() need a valid
    // one.
    if (index >= 0 && index < entryCount())
        m_states[std::size_t(index)] = state;
}

bool ConsoleRunHost::escDown() const
{
    return m_stopRequested || interrupted();
}

bool ConsoleRunHost::askTryRemaining(const std::string&, bool)
{
    return !escDown(); // the failure is told already; the others are still wanted
}

void ConsoleRunHost::runStopped(const std::string& reason)
{
    // Remembered for finish(), which gives it as the reason for the tickers not reached.
    m_refused = true;
    std::fputs(("pelmora: " + reason + "\n").c_str(), m_progress);
    std::fflush(m_progress);
}

void ConsoleRunHost::tell(int index)
{
    const Outcome& outcome = m_outcomes[std::size_t(index)];
    // The mark keeps entryConverted() from overruling a result already told and finish() from
    // telling it again.
    m_told[std::size_t(index)] = true;
    // The ticker and the result go in with one arg() call, so a ticker that contains "%4" is
    // printed as it is. Index 2 of 10 reads "3/10 ABC saved".
    const QString line = QStringLiteral("%1/%2 %3 %4\n")
                             .arg(index + 1)
                             .arg(entryCount())
                             .arg(outcome.ticker,
                                  outcome.saved ? QStringLiteral("saved")
                                                : QStringLiteral("failed: ") + outcome.reason);
    std::fputs(line.toLocal8Bit().constData(), m_progress);
    // Without the flush, a stream sent to a file or pipe would show the lines late and in blocks.
    std::fflush(m_progress);
}

void ConsoleRunHost::fetchFailed(int index, const std::string& reason)
{
    Outcome& outcome = m_outcomes[std::size_t(index)];
    outcome.saved = false;
    outcome.reason = QString::fromLocal8Bit(reason.c_str());
    tell(index);
}

void ConsoleRunHost::entryConverted(int index, const std::string& downloadPath, bool saved)
{
    Outcome& outcome = m_outcomes[std::size_t(index)];
    if (m_told[std::size_t(index)])
        return; // its fetch failed and was told; what was left of it is no result
    outcome.saved = saved;
    if (saved) {
        // Set before the ticker is held, so failConverted() has to clear it again.
        outcome.file = m_outputOf(downloadPath);
        if (m_holdSaved) {
            m_held.push_back(index);
            return;
        }
    } else {
        outcome.reason = QStringLiteral("the answer could not be converted");
    }
    tell(index);
}

void ConsoleRunHost::confirmSaved()
{
    for (int index : m_held)
        tell(index);
    // Emptied so that the second call, from finish(), prints nothing twice.
    m_held.clear();
}

void ConsoleRunHost::failConverted(const QString& reason)
{
    for (int index : m_held) {
        Outcome& outcome = m_outcomes[std::size_t(index)];
        outcome.saved = false;
        outcome.file.clear();
        outcome.reason = reason;
        tell(index);
    }
    m_held.clear();
}

void ConsoleRunHost::finish()
{
    confirmSaved();
    int saved = 0;
    for (int i = 0; i < entryCount(); ++i) {
        Outcome& outcome = m_outcomes[std::size_t(i)];
        if (!m_told[std::size_t(i)]) {
            outcome.saved = false;
            // The first reason that fits is used: a ticker beyond the limit gets that one even if
            // the run was also refused or stopped. Indexes count from 0, so the limit itself is
            // the first index left out.
            outcome.reason = i >= pelmora::MaxFetchedEntries
                                 ? QStringLiteral("not fetched: only the first %1 tickers are")
                                       .arg(pelmora::MaxFetchedEntries)
                             : m_refused ? QStringLiteral("not fetched: the service refused further requests")
                             : escDown() ? QStringLiteral("not fetched: the run was stopped")
                                         : QStringLiteral("not fetched");
            tell(i);
        }
        saved += outcome.saved;
    }
    const QString summary = QStringLiteral("%1 tickers: %2 saved, %3 failed\n")
                                .arg(entryCount())
                                .arg(saved)
                                .arg(entryCount() - saved);
    std::fputs(summary.toLocal8Bit().constData(), m_progress);
    std::fflush(m_progress);
}

// True for an empty list as well.
bool ConsoleRunHost::allSaved() const
{
    for (const Outcome& outcome : m_outcomes)
        if (!outcome.saved)
            return false;
    return true;
}
