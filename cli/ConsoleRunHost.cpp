#include "ConsoleRunHost.h"

#include "FetchLoop.h"
#include "TickerText.h"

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
      m_outcomes(tickers, std::move(outputOf), holdSaved), m_progress(progress)
{
}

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
    std::fputs(("pelmora: " + reason + "\n").c_str(), m_progress);
    std::fflush(m_progress);
}

void ConsoleRunHost::tellEnded()
{
    const std::vector<TickerOutcome>& outcomes = m_outcomes.outcomes();
    for (; m_nextToTell < entryCount() && m_outcomes.hasEnded(m_nextToTell); ++m_nextToTell) {
        const TickerOutcome& outcome = outcomes[std::size_t(m_nextToTell)];
        const QString line = QStringLiteral("%1/%2 %3 %4\n")
                                 .arg(m_nextToTell + 1)
                                 .arg(entryCount())
                                 .arg(outcome.ticker,
                                      outcome.saved ? QStringLiteral("saved")
                                                    : QStringLiteral("failed: ") + outcome.reason);
        std::fputs(line.toLocal8Bit().constData(), m_progress);
    }
    std::fflush(m_progress);
}

void ConsoleRunHost::fetchFailed(int index, const std::string& reason)
{
    m_outcomes.fetchFailed(index, QString::fromLocal8Bit(reason.c_str()));
    tellEnded();
}

void ConsoleRunHost::entryConverted(int index, const std::string& downloadPath, bool saved,
                                    const std::string& failure)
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
    m_outcomes.finish(m_refused, stopRequested());
    tellEnded();
    const QString summary = QStringLiteral("%1 tickers: %2 saved, %3 failed\n")
                                .arg(entryCount())
                                .arg(savedCount())
                                .arg(entryCount() - savedCount());
    std::fputs(summary.toLocal8Bit().constData(), m_progress);
    std::fflush(m_progress);
}
