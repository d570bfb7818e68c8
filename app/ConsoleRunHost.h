#pragma once

#include "RunHost.h"

#include <QStringList>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A download run without a window: the list comes from a ticker file, every question
// gets the answer an unattended run needs (go on with the others), and what becomes
// of each ticker is told on a stream, one line a ticker.
class ConsoleRunHost : public pelmora::RunHost {
public:
    struct Outcome {
        QString ticker;
        bool saved = false;
        QString reason; // why it failed
        QString file;   // the file written
    };

    // outputOf gives the file a conversion writes for a download; holdSaved keeps the
    // "saved" lines back until confirmSaved(), for results that still have a step to go.
    ConsoleRunHost(const QStringList& tickers, std::FILE* progress,
                   std::function<QString(const std::string& downloadPath)> outputOf, bool holdSaved);

    // Stops the run at the next ticker, as ESC does in the window.
    void requestStop() { m_stopRequested = true; }

    // The held back "saved" lines are told now; or, when the last step failed, the
    // tickers are failed for reason instead.
    void confirmSaved();
    void failConverted(const QString& reason);
    // Every ticker still without an outcome gets one; then the summary line.
    void finish();

    const std::vector<Outcome>& outcomes() const { return m_outcomes; }
    bool allSaved() const;

    int entryCount() const override;
    std::string entryText(int index) const override;
    pelmora::EntryState entryState(int index) const override;
    void setEntryState(int index, pelmora::EntryState state) override;
    void processMessages() override {}
    bool escDown() const override;
    void beginFetching(int) override {}
    void showFetching(int, int) override {}
    void scrollList() override {}
    void endFetching() override {}
    bool askTryRemaining(const std::string& problem, bool transportFault) override;
    void runStopped(const std::string& reason) override;
    void fetchFailed(int index, const std::string& reason) override;
    void entryConverted(int index, const std::string& downloadPath, bool saved) override;

private:
    void tell(int index);

    std::vector<pelmora::EntryState> m_states;
    std::vector<Outcome> m_outcomes;
    std::vector<bool> m_told;
    std::vector<int> m_held;
    std::FILE* m_progress;
    std::function<QString(const std::string&)> m_outputOf;
    bool m_holdSaved;
    bool m_stopRequested = false;
    bool m_refused = false; // the service refused every further request
};

// Set from a signal handler: an interrupt stops the run at the next ticker.
void stopRunsOnInterrupt();
bool interrupted();
