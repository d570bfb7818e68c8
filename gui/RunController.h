#pragma once

#include "FetchLoop.h"
#include "RunHost.h"
#include "RunJob.h"
#include "RunLock.h"
#include "RunOutcomes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
class DownloadCheckList;
class EscKeyWatcher;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QWidget;
enum class MessageIcon;

// Idle, a run going on, or a run told to stop that has not ended yet.
enum class RunState { Idle, Running, Stopping };

// A download run on a thread of its own, and the window's controls as a run shows them.
// The run works on a copy of the download list taken at its start; what becomes of each
// entry, the progress, its questions and its end come back to the window's thread as
// queued calls, so the window never waits for the run and the run never touches a
// control. The HTTP client is made and used on the run's thread only.
class RunController : public QObject {
    Q_OBJECT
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

    RunController(const Controls& controls, Dialogs* dialogs, EscKeyWatcher* esc);
    // A run still going on is stopped as a close stops it, and waited for.
    ~RunController() override;

    RunState state() const { return m_state; }
    bool isRunning() const { return m_state != RunState::Idle; }

    // Starts job over the download list as it is now; lock is held until the run has
    // ended. ESC held already stops it at once. The outcome of every entry the run
    // fetches is kept: outputOf gives the file a conversion writes for a download;
    // holdSaved keeps saved ones open until the daily-update file is written or failed.
    void start(RunJob job, const pelmora::ClientFactory& makeClient, std::unique_ptr<RunLock> lock,
               std::function<QString(const std::string& downloadPath)> outputOf, bool holdSaved);
    // Done during the run: it stops now, the request under way too, and asks nothing
    // more. ESC stops it through the same token, but may still be asked about.
    void stopRun();
    // A close during the run stops it as Done does; ended() then asks for the close.
    void closeWhenEnded();

    // What became of each entry the last run set out to fetch, by row; empty when the
    // run fetched nothing.
    struct RowOutcome {
        int row = 0;
        TickerOutcome outcome;
    };
    const std::vector<RowOutcome>& lastOutcomes() const { return m_lastOutcomes; }
    // The last run ended by ESC, Done or a close.
    bool wasStopped() const { return m_wasStopped; }

    // "Download List - " and the number of entries.
    static QString listCaptionFor(int count);

    // What a run shows, on the window's thread: the hourglass, "Wait..." and the progress
    // while fetching; the caption and the list following the ticker under way; the
    // progress hidden and the list caption back at its end.
    void beginFetching(int toFetch);
    void showFetching(int number, int total);
    void fetchingEntry(int index);
    void endFetching();

signals:
    // The state changed; the window's controls follow it.
    void stateChanged(RunState state);
    // The run has ended, its outcomes are kept and the window is idle again. runSerial:
    // where the next run's record files count on from; failure: what ended the run that
    // it did not handle itself, empty when none; closeAsked: a close came during the run.
    void ended(int runSerial, const QString& failure, bool closeAsked);

private:
    class WorkerHost;

    // The one place the controls follow the run's state.
    void setState(RunState state);
    void finish(int runSerial, const QString& failure);
    bool ask(MessageIcon icon, const QString& text, bool yesNo);
    QString tryRemainingText(const std::string& problem, bool transportFault, bool stopped) const;
    void showEntryState(int index, pelmora::EntryState state);
    // What became of an entry, as the run tells it.
    void fetchFailed(int index, const QString& reason);
    void entryChecked(int index, const std::vector<std::string>& warnings);
    void entryConverted(int index, const std::string& downloadPath, bool saved, const std::string& failure);

    Controls m_controls;
    Dialogs* m_dialogs;
    EscKeyWatcher* m_esc;
    RunState m_state = RunState::Idle;
    bool m_closeAsked = false;
    bool m_showingRunState = false; // the list changes as the run says, not the user
    std::shared_ptr<WorkerHost> m_host;
    QThread* m_thread = nullptr;
    std::unique_ptr<RunLock> m_lock;
    QString m_lastFailed; // the ticker of the last failed fetch
    std::optional<RunOutcomes> m_outcomes;
    std::vector<bool> m_wanted; // by row: unchecked when the run began
    std::vector<RowOutcome> m_lastOutcomes;
    bool m_wasStopped = false;
};

// Every cursor the program set is taken back.
void restoreDefaultCursor();
