/*
 * Keeps the result of each ticker in a run and turns the results into a summary line and a CSV
 * report. Fetch and conversion results come in by list index, and the first final one wins: an
 * ended ticker ignores later calls. Saved tickers may be held back until confirmSaved() or
 * failConverted() settles them together. finish() comes last and gives a reason to whatever is
 * still open.
 */
#include "RunOutcomes.h"

#include "FetchLoop.h"
#include "HistoryChecks.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

namespace {

// One CSV field: quoted when it holds a comma, a quote or a line break.
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones go on: say "hi" becomes "say ""hi""".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

// m_outcomes and m_ended run in parallel, one entry a ticker; every index the other methods take
// refers to this order.
RunOutcomes::RunOutcomes(const QStringList& tickers, std::function<QString(const std::string&)> outputOf,
                         bool holdSaved)
    : m_ended(std::size_t(tickers.size()), false), m_outputOf(std::move(outputOf)), m_holdSaved(holdSaved)
{
    for (const QString& ticker : tickers)
        m_outcomes.push_back({ticker, false, {}, {}, {}});
}

// Returns the index when this call ended the ticker, and an empty list when the index is out of
// range or the ticker had already ended.
std::vector<int> RunOutcomes::fetchFailed(int index, const QString& reason)
{
    if (index < 0 || index >= count() || m_ended[std::size_t(index)])
        return {};
    TickerOutcome& outcome = m_outcomes[std::size_t(index)];
    outcome.saved = false;
    outcome.reason = reason;
    outcome.warnings.clear();
    m_ended[std::size_t(index)] = true;
    return {index};
}

// Stores the warnings without ending the ticker. They last only if the conversion then succeeds,
// since each failure path clears them.
void RunOutcomes::checked(int index, const std::vector<std::string>& warnings)
{
    if (index >= 0 && index < count() && !m_ended[std::size_t(index)])
        m_outcomes[std::size_t(index)].warnings = QString::fromLocal8Bit(pelmora::joinWarnings(warnings).c_str());
}

std::vector<int> RunOutcomes::converted(int index, const std::string& downloadPath, bool saved,
                                        const std::string& failure)
{
    if (index < 0 || index >= count() || m_ended[std::size_t(index)])
        return {}; // its fetch failed; what was left of it is no result
    TickerOutcome& outcome = m_outcomes[std::size_t(index)];
    outcome.saved = saved;
    if (saved) {
        // The file is noted before the ticker is held, because confirmSaved() only marks it as
        // ended. While held it already has saved set, so savedCount() includes it.
        outcome.file = m_outputOf ? m_outputOf(downloadPath) : QString();
        if (m_holdSaved) {
            m_held.push_back(index);
            return {};
        }
    } else {
        outcome.warnings.clear();
        outcome.reason = failure.empty()
                             ? QCoreApplication::translate("RunOutcomes", "the answer could not be converted")
                             : shownCoreText(failure);
    }
    m_ended[std::size_t(index)] = true;
    return {index};
}

// Clearing the held list makes a second call return nothing, which lets finish() call this even
// after the caller did.
std::vector<int> RunOutcomes::confirmSaved()
{
    std::vector<int> ended;
    for (int index : m_held) {
        m_ended[std::size_t(index)] = true;
        ended.push_back(index);
    }
    m_held.clear();
    return ended;
}

// Takes back what converted() noted: file and warnings go, so that the outcome doesn't point at a
// result that was not kept.
std::vector<int> RunOutcomes::failConverted(const QString& reason)
{
    std::vector<int> ended;
    for (int index : m_held) {
        TickerOutcome& outcome = m_outcomes[std::size_t(index)];
        outcome.saved = false;
        outcome.file.clear();
        outcome.warnings.clear();
        outcome.reason = reason;
        m_ended[std::size_t(index)] = true;
        ended.push_back(index);
    }
    m_held.clear();
    return ended;
}

std::vector<int> RunOutcomes::finish(bool refused, bool stopped)
{
    // Held tickers have not ended yet; without this step the loop below would overwrite their
    // saved results with "not fetched".
    std::vector<int> ended = confirmSaved();
    for (int i = 0; i < count(); ++i) {
        if (m_ended[std::size_t(i)])
            continue;
        TickerOutcome& outcome = m_outcomes[std::size_t(i)];
        outcome.saved = false;
        // The order of the tests decides the reason. Indexes start at 0, so the first ticker past
        // the limit has the index MaxFetchedEntries, and the limit is named even when the run was
        // also refused or stopped.
        outcome.reason =
            i >= pelmora::MaxFetchedEntries
                ? QCoreApplication::translate("RunOutcomes",
                                              "not fetched: only the first %1 tickers of a list are fetched in one run")
                      .arg(pelmora::MaxFetchedEntries)
            : refused ? QCoreApplication::translate("RunOutcomes", "not fetched: the service refused further requests")
            : stopped ? QCoreApplication::translate("RunOutcomes", "not fetched: the run was stopped")
                      : QCoreApplication::translate("RunOutcomes", "not fetched");
        m_ended[std::size_t(i)] = true;
        ended.push_back(i);
    }
    return ended;
}

int RunOutcomes::savedCount() const
{
    int saved = 0;
    for (const TickerOutcome& outcome : m_outcomes)
        saved += outcome.saved;
    return saved;
}

int RunOutcomes::warnedCount() const
{
    int warned = 0;
    for (const TickerOutcome& outcome : m_outcomes)
        warned += outcome.saved && !outcome.warnings.isEmpty();
    return warned;
}

// Warned tickers are counted among the saved ones: 13, 2 and 3 give "13 saved, 2 failed, 3 with
// warnings".
QString runSummary(int saved, int failed, int warned)
{
    QString summary = failed == 0
                          ? QCoreApplication::translate("RunOutcomes", "%1 saved").arg(saved)
                          : QCoreApplication::translate("RunOutcomes", "%1 saved, %2 failed").arg(saved).arg(failed);
    if (warned > 0)
        summary += QCoreApplication::translate("RunOutcomes", ", %1 with warnings").arg(warned);
    return summary;
}

bool writeRunReport(const QString& path, const std::vector<TickerOutcome>& outcomes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "Ticker,Result,Reason,File,Warnings\r\n";
    for (const TickerOutcome& o : outcomes) {
        const QStringList fields = {csvField(o.ticker), o.saved ? QStringLiteral("saved") : QStringLiteral("failed"),
                                    csvField(o.reason), csvField(QDir::toNativeSeparators(o.file)),
                                    csvField(o.saved ? o.warnings : QString())};
        text += fields.join(u',').toLocal8Bit() + "\r\n";
    }
    file.write(text);
    // commit() also fails when an earlier write did, so the result of write() needs no check of
    // its own.
    return file.commit();
}
