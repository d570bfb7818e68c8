#include "ConsoleRunHost.h"

#include "FetchLoop.h"
#include "HistoryChecks.h"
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
    interruptStop.store(&token);
    handleInterrupts(onInterrupt);
}

StopOnInterrupt::~StopOnInterrupt()
{
    handleInterrupts(SIG_DFL);
    interruptStop.store(nullptr);
}

ConsoleRunHost::ConsoleRunHost(const QStringList& tickers, std::FILE* progress,
                               std::function<QString(const std::string&)> outputOf, bool holdSaved)
    : m_states(std::size_t(tickers.size()), pelmora::EntryState::Unchecked),
      m_ended(std::size_t(tickers.size()), false), m_progress(progress),
      m_outputOf(std::move(outputOf)), m_holdSaved(holdSaved)
{
    for (const QString& ticker : tickers)
        m_outcomes.push_back({ticker, false, {}, {}, {}});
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

void ConsoleRunHost::ended(int index)
{
    m_ended[std::size_t(index)] = true;
    for (; m_nextToTell < entryCount() && m_ended[std::size_t(m_nextToTell)]; ++m_nextToTell) {
        const Outcome& outcome = m_outcomes[std::size_t(m_nextToTell)];
        const QString line =
            QStringLiteral("%1/%2 %3 %4\n")
                .arg(m_nextToTell + 1)
                .arg(entryCount())
                .arg(outcome.ticker, outcome.saved ? (outcome.warnings.isEmpty()
                                                          ? tr("saved")
                                                          : tr("saved; warnings: %1").arg(outcome.warnings))
                                                   : tr("failed: %1").arg(outcome.reason));
        std::fputs(line.toLocal8Bit().constData(), m_progress);
    }
    std::fflush(m_progress);
}

void ConsoleRunHost::fetchFailed(int index, const std::string& reason)
{
    Outcome& outcome = m_outcomes[std::size_t(index)];
    outcome.saved = false;
    outcome.reason = shownCoreText(reason);
    ended(index);
}

void ConsoleRunHost::entryChecked(int index, const std::vector<std::string>& warnings)
{
    m_outcomes[std::size_t(index)].warnings = QString::fromLocal8Bit(pelmora::joinWarnings(warnings).c_str());
}

void ConsoleRunHost::entryConverted(int index, const std::string& downloadPath, bool saved,
                                    const std::string& failure)
{
    Outcome& outcome = m_outcomes[std::size_t(index)];
    if (m_ended[std::size_t(index)])
        return; // its fetch failed; what was left of it is no result
    outcome.saved = saved;
    if (saved) {
        outcome.file = m_outputOf(downloadPath);
        if (m_holdSaved) {
            m_held.push_back(index);
            return;
        }
    } else {
        outcome.reason =
            failure.empty() ? tr("the answer could not be converted") : shownCoreText(failure);
    }
    ended(index);
}

void ConsoleRunHost::confirmSaved()
{
    for (int index : m_held)
        ended(index);
    m_held.clear();
}

void ConsoleRunHost::failConverted(const QString& reason)
{
    for (int index : m_held) {
        Outcome& outcome = m_outcomes[std::size_t(index)];
        outcome.saved = false;
        outcome.file.clear();
        outcome.reason = reason;
        ended(index);
    }
    m_held.clear();
}

void ConsoleRunHost::finish()
{
    confirmSaved();
    for (int i = 0; i < entryCount(); ++i) {
        if (m_ended[std::size_t(i)])
            continue;
        Outcome& outcome = m_outcomes[std::size_t(i)];
        outcome.saved = false;
        outcome.reason =
            i >= pelmora::MaxFetchedEntries
                ? tr("not fetched: only the first %1 tickers of a list are fetched in one run")
                      .arg(pelmora::MaxFetchedEntries)
            : m_refused       ? tr("not fetched: the service refused further requests")
            : stopRequested() ? tr("not fetched: the run was stopped")
                              : tr("not fetched");
        ended(i);
    }
    int warned = 0;
    for (const Outcome& outcome : m_outcomes)
        warned += outcome.saved && !outcome.warnings.isEmpty();
    QString summary = tr("%1 tickers: %2 saved, %3 failed").arg(entryCount()).arg(savedCount()).arg(entryCount() - savedCount());
    if (warned > 0)
        summary += tr(", %1 with warnings").arg(warned);
    summary += u'\n';
    std::fputs(summary.toLocal8Bit().constData(), m_progress);
    std::fflush(m_progress);
}

int ConsoleRunHost::savedCount() const
{
    int saved = 0;
    for (const Outcome& outcome : m_outcomes)
        saved += outcome.saved;
    return saved;
}
