#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// What became of one ticker of a run.
struct TickerOutcome {
    QString ticker;
    bool saved = false;
    QString reason;   // why it failed
    QString file;     // the file written
    QString warnings; // the data checks' warnings on the saved history, "; " between
};

// The outcome of every ticker of one run, as the window shows it and the command line
// tells it: a failed fetch, a conversion that saved its download or could not, and for
// the tickers the run never reached, why not. A ticker has ended once its outcome is
// final; the calls return the tickers they ended, in list order.
class RunOutcomes {
public:
    // outputOf gives the file a conversion writes for a download; holdSaved keeps the
    // saved ones from ending until confirmSaved(), for results that still have a step
    // to go (the daily-update file).
    RunOutcomes(const QStringList& tickers, std::function<QString(const std::string& downloadPath)> outputOf,
                bool holdSaved);

    std::vector<int> fetchFailed(int index, const QString& reason);
    // The data checks' warnings on what a conversion saved; before converted().
    void checked(int index, const std::vector<std::string>& warnings);
    std::vector<int> converted(int index, const std::string& downloadPath, bool saved, const std::string& failure);
    // The held back saved ones end as saved; or, when the last step failed, failed for reason.
    std::vector<int> confirmSaved();
    std::vector<int> failConverted(const QString& reason);
    // Every ticker still without an outcome gets one: refused tells that the service
    // refused further requests, stopped that the run was stopped.
    std::vector<int> finish(bool refused, bool stopped);

    const std::vector<TickerOutcome>& outcomes() const { return m_outcomes; }
    bool hasEnded(int index) const { return m_ended[std::size_t(index)]; }
    int count() const { return int(m_outcomes.size()); }
    int savedCount() const;
    int warnedCount() const; // saved with warnings

private:
    std::vector<TickerOutcome> m_outcomes;
    std::vector<bool> m_ended;
    std::vector<int> m_held;
    std::function<QString(const std::string&)> m_outputOf;
    bool m_holdSaved;
};

// "13 saved, 2 failed"; "13 saved" when none failed; ", 3 with warnings" when some were.
QString runSummary(int saved, int failed, int warned = 0);

// The report file: "Ticker,Result,Reason,File,Warnings", a line a ticker, CR LF, in the local
// 8-bit encoding; written beside the file first and then put in its place, so that a
// failure leaves the earlier report as it was. False when it could not be written.
bool writeRunReport(const QString& path, const std::vector<TickerOutcome>& outcomes);
