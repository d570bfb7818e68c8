#pragma once

#include "RunHost.h"
#include "RunOutcomes.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A download run without a window: the list comes from a ticker file, every question
// gets the answer an unattended run needs (go on with the others), and what becomes
// of each ticker is told on a stream, one line a ticker, in list order: a ticker's line
// goes out as soon as it and every ticker before it have ended.
class ConsoleRunHost : public pelmora::RunHost {
    Q_DECLARE_TR_FUNCTIONS(ConsoleRunHost)

public:
    // outputOf gives the file a conversion writes for a download; holdSaved keeps the
    // "saved" lines back until confirmSaved(), for results that still have a step to go.
    ConsoleRunHost(const QStringList& tickers, std::FILE* progress,
                   std::function<QString(const std::string& downloadPath)> outputOf, bool holdSaved);

    // The held back "saved" lines are told now; or, when the last step failed, the
    // tickers are failed for reason instead.
    void confirmSaved();
    void failConverted(const QString& reason);
    // Every ticker still without an outcome gets one; then the summary line.
    void finish();

    const std::vector<TickerOutcome>& outcomes() const { return m_outcomes.outcomes(); }
    int savedCount() const { return m_outcomes.savedCount(); }

    int entryCount() const override;
    std::string entryText(int index) const override;
    pelmora::EntryState entryState(int index) const override;
    void setEntryState(int index, pelmora::EntryState state) override;
    void processMessages() override {}
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void fetchingEntry(int) override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string& problem, bool transportFault) override;
    void runStopped(const std::string& reason) override;
    void fetchFailed(int index, const std::string& reason) override;
    void entryChecked(int index, const std::vector<std::string>& warnings) override;
    void entryConverted(int index, const std::string& downloadPath, bool saved, const std::string& failure) override;

private:
    // Tickers have ended; the lines of every ended ticker not yet told, up to the
    // first one still going, go out.
    void tellEnded();

    std::vector<pelmora::EntryState> m_states;
    RunOutcomes m_outcomes;
    int m_nextToTell = 0;
    std::FILE* m_progress;
    bool m_refused = false; // the service refused every further request
};

// While it lives, an interrupt (Ctrl+C) or SIGTERM stops the run through token: at once,
// the request under way too, and the report is still written. The handler does nothing
// but set the token. After its first time each signal takes its usual course again, so a
// second Ctrl+C ends the program at once.
class StopOnInterrupt {
public:
    explicit StopOnInterrupt(pelmora::StopToken& token);
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;
};
