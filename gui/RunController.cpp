/*
 * Runs one download job on a thread of its own and keeps the window in step with it. The job talks
 * to a WorkerHost, which holds copies of the list's texts and states and queues everything to be
 * shown to the window's thread; a question makes the run wait until it is answered or the run is
 * stopped for good. start copies the list, locks the controls and launches the thread. finish is
 * queued as the thread's last call, collects the outcomes, unlocks the controls and emits ended.
 * The widgets are touched on the window's thread only.
 */
#include "RunController.h"

#include "Dialogs.h"
#include "DownloadCheckList.h"
#include "EscKeyWatcher.h"
#include "TickerText.h"
#include "Translation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Override cursors form a stack, so one restore would uncover the next. The loop empties it, and a
// second call finds nothing to do, as when endFetching is followed by the idle state.
void restoreDefaultCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The run's side: the list as it was at the start, and every call that shows something
// handed to the window's thread. Only the run's thread calls the RunHost functions.
class RunController::WorkerHost : public pelmora::RunHost, public std::enable_shared_from_this<WorkerHost> {
public:
    // Both vectors are indexed by list row and must have the same length: the range tests look at
    // the texts only.
    WorkerHost(RunController* controller, std::vector<std::string> texts, std::vector<pelmora::EntryState> states)
        : m_controller(controller), m_texts(std::move(texts)), m_states(std::move(states))
    {}

    // Done or a close: no more questions, and a question waiting is answered No.
    void stopFinally()
    {
        {
            const std::lock_guard lock(m_mutex);
            // This is never taken back, so each later question returns No at once without being
            // shown.
            m_final = true;
        }
        // The waiting run does not watch the stop token while a question is open, so it has to be
        // woken here as well.
        m_answered.notify_all();
        stopToken().requestStop();
    }
    void answer(bool yes)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_answer = yes;
        }
        m_answered.notify_all();
    }

    int entryCount() const override { return int(m_texts.size()); }
    std::string entryText(int index) const override { return m_texts[std::size_t(index)]; }
    pelmora::EntryState entryState(int index) const override
    {
        // The states are written from both threads, by the run and by the user's ticks, hence the
        // lock. The texts do not change after construction and need none.
        const std::lock_guard lock(m_statesMutex);
        return m_states[std::size_t(index)];
    }
    void setEntryState(int index, pelmora::EntryState state) override
    {
        if (index < 0 || index >= entryCount())
            return;
        {
            const std::lock_guard lock(m_statesMutex);
            m_states[std::size_t(index)] = state;
        }
        // The run's copy is already up to date; the list on screen follows when the window's
        // thread gets to the queued call.
        show([index, state](RunController* c) { c->showEntryState(index, state); });
    }
    // The user ticked or unticked an entry during the run: the run sees it when it comes
    // to that entry, as it would have at the start.
    void entryChangedByUser(int index, pelmora::EntryState state)
    {
        const std::lock_guard lock(m_statesMutex);
        if (index >= 0 && index < entryCount())
            m_states[std::size_t(index)] = state;
    }
    // The window's thread handles its own events; the run's waits look at the stop.
    void processMessages() override {}
    void beginFetching(int toFetch) override
    {
        show([toFetch](RunController* c) { c->beginFetching(toFetch); });
    }
    void showFetching(int number, int total) override
    {
        show([number, total](RunController* c) { c->showFetching(number, total); });
    }
    void fetchingEntry(int index) override
    {
        show([index](RunController* c) { c->fetchingEntry(index); });
    }
    void endFetching() override
    {
        show([](RunController* c) { c->endFetching(); });
    }
    bool askTryRemaining(const std::string& problem, bool transportFault) override
    {
        // Read here and not in the lambda, so that the text tells how things stood when the
        // question arose, even if a stop is asked for before it is shown.
        const bool stopped = stopRequested();
        return ask([problem, transportFault,
                    stopped](RunController* c) { return c->tryRemainingText(problem, transportFault, stopped); },
                   true);
    }
    void runStopped(const std::string& reason) override
    {
        // Set before the message, so it holds even when ask returns at once because of a final
        // stop. It is atomic because it is set on the run's thread and can be read from the
        // window's.
        m_refused = true;
        ask([reason](RunController*) { return shownCoreText(reason); }, false);
    }
    void fetchFailed(int index, const std::string& reason) override
    {
        show([index, reason = shownCoreText(reason)](RunController* c) { c->fetchFailed(index, reason); });
    }
    void entryChecked(int index, const std::vector<std::string>& warnings) override
    {
        show([index, warnings](RunController* c) { c->entryChecked(index, warnings); });
    }
    void entryConverted(int index, const std::string& downloadPath, bool saved, const std::string& failure) override
    {
        // Captured by value, since the referenced strings may be gone when the queued call is
        // carried out.
        show([=](RunController* c) { c->entryConverted(index, downloadPath, saved, failure); });
    }

    // The service refused every further request.
    bool refused() const { return m_refused; }

private:
    template <typename F>
    void show(F&& f)
    {
        // The controller is copied out so that the queued call does not need this host, which may
        // no longer exist by then. Being also the context object, a destroyed controller makes Qt
        // drop the call.
        RunController* c = m_controller;
        QMetaObject::invokeMethod(
            c, [c, f = std::forward<F>(f)] { f(c); }, Qt::QueuedConnection);
    }

    // Asked on the window's thread, the text made there; the run waits for the answer
    // or a final stop.
    template <typename MakeText>
    bool ask(MakeText makeText, bool yesNo)
    {
        {
            // Testing the final stop and clearing the old answer under one lock leaves no gap: a
            // stop that comes later sets m_final, and the wait below sees it before it sleeps.
            const std::lock_guard lock(m_mutex);
            if (m_final)
                return false; // the user is leaving: the run just ends
            m_answer.reset();
        }
        RunController* c = m_controller;
        // A final stop can end the run while its question is still on screen. The weak pointer
        // lets the late answer come to nothing then, and the call does not keep the host alive.
        std::weak_ptr<WorkerHost> self = weak_from_this();
        QMetaObject::invokeMethod(
            c,
            [c, self, makeText, yesNo] {
                const bool yes = c->ask(MessageIcon::Warning, makeText(c), yesNo);
                if (const auto host = self.lock())
                    host->answer(yes);
            },
            Qt::QueuedConnection);
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [this] { return m_answer.has_value() || m_final; });
        // A Yes that arrives together with a final stop still counts as No.
        return m_answer.value_or(false) && !m_final;
    }

    RunController* m_controller;
    std::vector<std::string> m_texts;
    // Guards m_states alone; m_mutex guards the answer and the final flag. Mutable, because the
    // const entryState locks it too.
    mutable std::mutex m_statesMutex;
    std::vector<pelmora::EntryState> m_states;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    // Empty while a question waits for its answer.
    std::optional<bool> m_answer;
    bool m_final = false;
    std::atomic<bool> m_refused{false};
};

RunController::RunController(const Controls& controls, Dialogs* dialogs, EscKeyWatcher* esc)
    : m_controls(controls), m_dialogs(dialogs), m_esc(esc)
{
    connect(m_controls.list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Changes that the run itself makes to the list must not come back as the user's: a late
        // one could overwrite a newer state in the run's copy.
        if (!m_host || m_showingRunState)
            return;
        const int row = m_controls.list->row(item);
        m_host->entryChangedByUser(row, m_controls.list->state(row));
    });
    // ESC pressed during a run stops it, also in the middle of a request.
    if (m_esc)
        connect(m_esc, &EscKeyWatcher::pressed, this, [this] {
            // Only the stop token is set, not the final flag, so the run can still ask whether to
            // go on with the remaining tickers.
            if (m_host)
                m_host->stopToken().requestStop();
        });
}

// The final stop releases a run that waits for an answer. Without it the wait would never end,
// since the answer needs this very thread. The queued finish no longer arrives once the object is
// gone, so the thread is deleted here.
RunController::~RunController()
{
    if (m_thread) {
        m_host->stopFinally();
        m_thread->wait();
        delete m_thread;
    }
}

QString RunController::listCaptionFor(int count)
{
    return tr("Download List - %1").arg(count);
}

void RunController::start(RunJob job, const pelmora::ClientFactory& makeClient, std::unique_ptr<RunLock> lock,
                          std::function<QString(const std::string&)> outputOf, bool holdSaved)
{
    if (m_state != RunState::Idle)
        return; // one run at a time: the lists belong to the run under way
    const DownloadCheckList* list = m_controls.list;
    // Noted before the run changes the states, because finish reports just these rows. With the
    // states Unchecked, Checked, Unchecked the outcomes of rows 0 and 2 are listed.
    m_wanted.assign(std::size_t(list->count()), false);
    for (int row = 0; row < list->count(); ++row)
        m_wanted[std::size_t(row)] = list->state(row) == pelmora::EntryState::Unchecked;
    m_outcomes.emplace(list->entries(), std::move(outputOf), holdSaved);
    m_lastOutcomes.clear();
    m_lastFailed.clear();
    m_wasStopped = false;

    std::vector<std::string> texts;
    std::vector<pelmora::EntryState> states;
    for (int i = 0; i < m_controls.list->count(); ++i) {
        texts.push_back(toAnsi(m_controls.list->entryText(i)).toStdString());
        states.push_back(m_controls.list->state(i));
    }
    m_host = std::make_shared<WorkerHost>(this, std::move(texts), std::move(states));
    m_lock = std::move(lock);
    m_closeAsked = false;
    // A key that is already held down counts as well, so the run begins with its stop requested.
    if (m_esc && m_esc->isDown())
        m_host->stopToken().requestStop();
    setState(RunState::Running);

    // The thread holds its own share of the host, which stays valid for it even after m_host is
    // reset.
    std::shared_ptr<WorkerHost> host = m_host;
    m_thread = QThread::create([this, host, job = std::move(job), makeClient]() mutable {
        QString failure;
        // An exception that left the thread's function would end the whole program, so it becomes
        // the failure text that ended passes on.
        try {
            job.run(*host, makeClient);
        } catch (const std::exception& error) {
            failure = shownCoreText(error.what());
        }
        const int serial = job.runSerial;
        // Queued behind every earlier call of this thread to the same object, so finish sees all
        // outcomes already recorded.
        QMetaObject::invokeMethod(
            this, [this, serial, failure] { finish(serial, failure); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void RunController::finish(int runSerial, const QString& failure)
{
    // The call was queued from inside the thread, which may still be on its way out; deleting a
    // running QThread is not allowed.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Both answers have to be fetched from the host before it is let go.
    const bool refused = m_host->refused();
    m_wasStopped = m_host->stopRequested();
    m_host.reset();
    m_lock.reset();
    if (m_outcomes) {
        if (!failure.isEmpty()) {
            endFetching(); // the run did not get as far
            // Must come before the outcomes are finished, so that a failure of the whole run is
            // entered in them first.
            m_outcomes->failConverted(failure);
        }
        m_outcomes->finish(refused, m_wasStopped);
        for (int row = 0; row < m_outcomes->count(); ++row)
            if (m_wanted[std::size_t(row)])
                m_lastOutcomes.push_back({row, m_outcomes->outcomes()[std::size_t(row)]});
        m_outcomes.reset();
    }
    // The outcomes are complete and the lock is released by now, so whoever hears of the idle
    // state can read the results or start another run.
    setState(RunState::Idle);
    // Copied and cleared before the signal, because a receiver may start a new run or close the
    // window.
    const bool closeAsked = m_closeAsked;
    m_closeAsked = false;
    emit ended(runSerial, failure, closeAsked);
}

// Stronger than ESC: an open question is answered No and no further one is asked. The state stays
// Stopping until finish sets it to Idle; without a run nothing happens.
void RunController::stopRun()
{
    if (!m_host)
        return;
    m_host->stopFinally();
    setState(RunState::Stopping);
}

void RunController::closeWhenEnded()
{
    // Only remembered here; finish passes it on with ended, and the window closes itself then.
    m_closeAsked = true;
    stopRun();
}

// Stopping keeps the controls locked just as Running does, since the thread may still be at work.
void RunController::setState(RunState state)
{
    m_state = state;
    const bool idle = state == RunState::Idle;
    for (QWidget* w : m_controls.locked)
        w->setEnabled(idle);
    m_controls.tickerEdit->setReadOnly(!idle);
    if (idle) {
        m_controls.form->setToolTip(tr("Press F1 key for Help"));
        restoreDefaultCursor();
        m_controls.done->setText(tr("Done"));
    } else {
        m_controls.form->setToolTip(tr("Press and hold ESC key to abort download"));
    }
    // Disabling the locked controls can take the focus away from them, so it goes to the Done
    // button. A change to Stopping leaves it where it is.
    if (state != RunState::Stopping)
        m_controls.done->setFocus();
    emit stateChanged(state);
}

void RunController::showEntryState(int index, pelmora::EntryState state)
{
    // The list emits itemChanged within the setState call, so the flag has to be up exactly that
    // long.
    m_showingRunState = true;
    m_controls.list->setState(index, state);
    m_showingRunState = false;
}

void RunController::beginFetching(int toFetch)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_controls.done->setText(tr("Wait..."));
    QProgressBar* progress = m_controls.progress;
    // A range of 0..0 would show the busy animation; nothing to fetch is an empty bar.
    progress->setRange(0, qMax(toFetch, 1));
    progress->setValue(0);
    progress->setVisible(true);
    progress->setEnabled(true);
}

void RunController::showFetching(int number, int total)
{
    m_controls.listCaption->setText(tr("Fetching %1 of %2").arg(number).arg(total));
    QProgressBar* progress = m_controls.progress;
    // The bar goes one step a call, whatever number says, and stops at its end: with three to
    // fetch it shows 1, 2, 3 and stays at 3.
    progress->setValue(qMin(progress->value() + 1, progress->maximum()));
}

// The caption counts rows of the whole list, finished entries included: index 4 in a list of 20
// reads "Fetching 5 of 20".
void RunController::fetchingEntry(int index)
{
    // The caption and the list follow the ticker under way, not the last one done.
    m_controls.listCaption->setText(tr("Fetching %1 of %2").arg(index + 1).arg(m_controls.list->count()));
    if (index >= 0 && index < m_controls.list->count())
        m_controls.list->scrollToItem(m_controls.list->item(index));
}

// Undoes what beginFetching set up. finish also calls it after a failure, possibly a second time,
// which changes nothing more.
void RunController::endFetching()
{
    restoreDefaultCursor();
    m_controls.progress->setEnabled(false);
    m_controls.progress->setVisible(false);
    m_controls.listCaption->setText(listCaptionFor(m_controls.list->count()));
}

// Runs on the window's thread. The result has a meaning only for a yes/no question; runStopped
// ignores it.
bool RunController::ask(MessageIcon icon, const QString& text, bool yesNo)
{
    return m_dialogs->message(m_controls.form, icon, text, yesNo ? MessageButtons::YesNo : MessageButtons::Ok) ==
           MessageAnswer::Yes;
}

QString RunController::tryRemainingText(const std::string& problem, bool transportFault, bool stopped) const
{
    QString text = shownCoreText(problem);
    if (transportFault)
        text = tr("We have problem: ") + text;
    // A failure names its ticker; a stop the user asked for is no ticker's.
    if (!m_lastFailed.isEmpty() && !stopped)
        text += QStringLiteral("\n\r") + tr("Ticker: %1").arg(m_lastFailed);
    text += QStringLiteral("\n\r") + tr("Try remaining Symbols/Tickers?");
    return text;
}

void RunController::fetchFailed(int index, const QString& reason)
{
    // An index outside the list clears the name, so that a later question does not blame the
    // ticker that failed before.
    m_lastFailed = index >= 0 && index < m_controls.list->count() ? m_controls.list->entryText(index) : QString();
    if (m_outcomes)
        m_outcomes->fetchFailed(index, reason);
}

void RunController::entryChecked(int index, const std::vector<std::string>& warnings)
{
    // The outcomes exist only from start to finish, so a report outside that span is dropped.
    if (m_outcomes)
        m_outcomes->checked(index, warnings);
}

void RunController::entryConverted(int index, const std::string& downloadPath, bool saved, const std::string& failure)
{
    if (m_outcomes)
        m_outcomes->converted(index, downloadPath, saved, failure);
}
