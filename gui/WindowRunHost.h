#pragma once

#include "RunHost.h"
#include "RunOutcomes.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Dialogs;
class DownloadCheckList;
class EscKeyWatcher;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The window as a download run sees it, and the one guard that tells the window's
// handlers whether a run is going on.
class WindowRunHost : public pelmora::RunHost {
    Q_DECLARE_TR_FUNCTIONS(WindowRunHost)

public:
    struct Controls {
        QWidget* form = nullptr;
        DownloadCheckList* list = nullptr;
        QLabel* listCaption = nullptr;
        QProgressBar* progress = nullptr;
        QPushButton* done = nullptr;
        QLineEdit* tickerEdit = nullptr;
        QList<QWidget*> locked; // what would change the list, the dates or the folders
    };

    WindowRunHost(const Controls& controls, Dialogs* dialogs, EscKeyWatcher* esc);

    bool isRunning() const { return m_running; }
    // The run starts: the hint tells how to stop it and what would change the run's
    // list under it is refused until end(). ESC held already stops it at once.
    void begin();
    // From here on the outcome of every entry the run fetches is kept: outputOf gives
    // the file a conversion writes for a download; holdSaved keeps saved ones open until
    // the daily-update file is written (endOutcomes) or failed (failConverted).
    void trackOutcomes(std::function<QString(const std::string& downloadPath)> outputOf, bool holdSaved);
    // What was still open ended as the last step of the run failed for reason.
    void failConverted(const QString& reason);
    // The window is idle again; true when a close was asked for meanwhile.
    bool end();
    // What became of each entry the last run set out to fetch, by row; empty when the
    // run fetched nothing.
    struct RowOutcome {
        int row = 0;
        TickerOutcome outcome;
    };
    const std::vector<RowOutcome>& lastOutcomes() const { return m_lastOutcomes; }
    // The last run ended by ESC, Done or a close.
    bool wasStopped() const { return m_wasStopped; }
    // Done during the run: it stops now, the request under way too, and asks nothing
    // more. ESC stops it through the same token, but may still be asked about.
    void stopRun();
    // A close during the run stops it as Done does; the window closes once it has ended.
    void closeWhenEnded();

    // "Download List - " and the number of entries.
    static QString listCaptionFor(int count);

    int entryCount() const override;
    std::string entryText(int index) const override;
    pelmora::EntryState entryState(int index) const override;
    void setEntryState(int index, pelmora::EntryState state) override;
    void processMessages() override;
    void beginFetching(int toFetch) override;
    void showFetching(int number, int total) override;
    void fetchingEntry(int index) override;
    void endFetching() override;
    bool askTryRemaining(const std::string& problem, bool transportFault) override;
    void runStopped(const std::string& reason) override;
    void fetchFailed(int index, const std::string& reason) override;
    void entryChecked(int index, const std::vector<std::string>& warnings) override;
    void entryConverted(int index, const std::string& downloadPath, bool saved, const std::string& failure) override;

private:
    Controls m_controls;
    Dialogs* m_dialogs;
    EscKeyWatcher* m_esc;
    bool m_running = false;
    bool m_stopIsFinal = false; // Done or a close: no more questions
    bool m_closeAsked = false;
    bool m_refused = false; // the service refused every further request
    bool m_wasStopped = false;
    QString m_lastFailed; // the ticker of the last failed fetch
    std::optional<RunOutcomes> m_outcomes;
    std::vector<bool> m_wanted; // by row: unchecked when the run began
    std::vector<RowOutcome> m_lastOutcomes;
};

// Every cursor the program set is taken back.
void restoreDefaultCursor();
