#pragma once

#include "RunHost.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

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
    // The window is idle again; true when a close was asked for meanwhile.
    bool end();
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
    void scrollList() override;
    void endFetching() override;
    bool askTryRemaining(const std::string& problem, bool transportFault) override;
    void runStopped(const std::string& reason) override;

private:
    Controls m_controls;
    Dialogs* m_dialogs;
    EscKeyWatcher* m_esc;
    bool m_running = false;
    bool m_stopIsFinal = false; // Done or a close: no more questions
    bool m_closeAsked = false;
};

// Every cursor the program set is taken back.
void restoreDefaultCursor();
