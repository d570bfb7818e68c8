// The download run: Get Data and what a run fixes at its start.
#include "MainForm.h"

#include "Dialogs.h"
#include "LayoutSetting.h"
#include "MStockUpdate.h"
#include "MetaStockFolderOutput.h"
#include "RunSetup.h"
#include "StartDate.h"
#include "Translation.h"
#include "Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The choices are checked before prepareRun is called, so a refused choice never gets as far as
// the run lock. Each refusal shows its own message and returns with no run started; only the call
// of m_run->start at the end begins one.
void MainForm::btnGetDataClick()
{
    if (m_downloadChkList->count() == 0) {
        showMessage(MessageIcon::Warning, tr("You need some symbols to download."), MessageButtons::Ok);
        return;
    }
    if (!hasEntryToFetch()) {
        // Every entry counts as done; a new output form or start date needs them again.
        if (showMessage(MessageIcon::Confirmation,
                        tr("Every ticker of the list has been fetched already. Fetch them all again?"),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
        // The states must be reset before the start, because RunController::start takes the
        // Unchecked entries as the wanted ones.
        setAllStates(pelmora::EntryState::Unchecked);
    }
    // The order settles which box wins when several are ticked: with MStock Update and MStock
    // Folder both set, the mode is MStockUpdate. CSV is what remains when none is.
    const pelmora::OutputMode mode = m_ckMStokUpdate->isChecked()   ? pelmora::OutputMode::MStockUpdate
                                     : m_ckMStokHist->isChecked()   ? pelmora::OutputMode::MStockFormat
                                     : m_ckMStokFolder->isChecked() ? pelmora::OutputMode::MStockFolder
                                                                    : pelmora::OutputMode::Csv;
    // This can be null. Each later use is guarded, and without a source the method ends without
    // starting a run.
    const pelmora::SourceRow* source = selectedSource();
    if (source &&
        pelmora::adjCloseMeetsMetaStock(*source, m_ckSaveAdjCls->isChecked(), m_chkAdjustAll->isChecked(), mode)) {
        showMessage(MessageIcon::Warning,
                    tr("Save Adj Close keeps only the adjusted close, and MStock Update and MStock "
                       "Format need the open, high and low as well. Untick Save Adj Close, or save "
                       "CSV files."),
                    MessageButtons::Ok);
        return;
    }
    // The per-ticker text files in the layout the settings name.
    pelmora::TextLayout layout;
    // Only CSV output reads the stored layout, so a bad layout setting cannot hold up the other
    // modes; they carry the default TextLayout along.
    if (mode == pelmora::OutputMode::Csv) {
        QString problem;
        const std::optional<pelmora::TextLayout> stored = LayoutSetting::layoutOf(LayoutSetting::read(), problem);
        if (!stored) {
            showMessage(MessageIcon::Warning, problem, MessageButtons::Ok);
            return;
        }
        layout = *stored;
        // The standard layout may be combined with Save Adj Close. For another layout the box
        // matters only if the chosen source offers an adjusted close at all.
        if (!layout.isStandard() && m_ckSaveAdjCls->isChecked() && sourceOffersAdjClose()) {
            showMessage(MessageIcon::Warning,
                        tr("Save Adj Close keeps only the adjusted close, and the layout %1 needs the open, "
                           "high and low as well. Untick Save Adj Close, or choose the csv layout.")
                            .arg(QString::fromStdString(layout.name)),
                        MessageButtons::Ok);
            return;
        }
    }
    if (m_ckMStokUpdate->isChecked()) {
        // A name the update file cannot have is refused before anything is downloaded.
        const std::string problem =
            pelmora::updateFileNameProblem(localPath(m_saveToDir), localPath(m_edFileName->text()));
        if (!problem.empty()) {
            showMessage(MessageIcon::Warning, shownCoreText(problem), MessageButtons::Ok);
            return;
        }
        const QString updateFile = QDir(m_saveToDir).filePath(m_edFileName->text());
        // The question is asked only for an existing file. An empty name skips it, and so does a
        // folder of that name, because isFile is false for folders.
        if (!m_edFileName->text().isEmpty() && QFileInfo(updateFile).isFile() &&
            showMessage(MessageIcon::Confirmation,
                        tr("%1 already exists. Do you want to over write it?").arg(m_edFileName->text()),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
    }
    if (mode == pelmora::OutputMode::MStockFolder) {
        // A folder whose index cannot be read is never written: refused before any download.
        const std::string problem = pelmora::metaStockFolderProblem(localPath(m_saveToDir));
        if (!problem.empty()) {
            showMessage(MessageIcon::Warning, shownCoreText(problem), MessageButtons::Ok);
            return;
        }
    }
    // A source can be listed without having a fetch function; starting a run needs one.
    if (source && !source->makeFetch) {
        showMessage(MessageIcon::Information,
                    tr("Downloading from %1 is not available in this version.").arg(m_cbSource->currentText()),
                    MessageButtons::Ok);
        return;
    }
    // A keyed source asks nothing without its key.
    if (source) {
        const SettingsStore store;
        // An empty message means that the source can be asked; otherwise the text is shown as it
        // is.
        if (const QString problem = store.keyMessage(*source, store.readServices()); !problem.isEmpty()) {
            showMessage(MessageIcon::Warning, problem, MessageButtons::Ok);
            return;
        }
    }
    // Downloads go only into the program's private folder, never anywhere else.
    PreparedRun prepared = prepareRun(m_saveToDir, m_tempDir);
    // Stored before the refusal is looked at, so the next attempt hands the same folder to
    // prepareRun again. runJobOf also reads it for the request.
    m_tempDir = prepared.tempDir;
    switch (prepared.refusal) {
    case PreparedRun::Refusal::None:
        break;
    case PreparedRun::Refusal::NoTemporaryFolder:
        showMessage(MessageIcon::Warning,
                    tr("There is no private temporary folder to download into: none could be made "
                       "in \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(QDir::tempPath()), prepared.tempProblem),
                    MessageButtons::Ok);
        return;
    case PreparedRun::Refusal::SaveFolderInTemporaryFolder:
        showMessage(MessageIcon::Warning,
                    tr("The save folder \"%1\" is Pelmora's temporary folder or lies in it, where files are "
                       "deleted. Choose another folder with Save To.")
                        .arg(QDir::toNativeSeparators(m_saveToDir)),
                    MessageButtons::Ok);
        return;
    // The lock object exists in this case although the run is refused, since the message asks it
    // for the holder. A holder of 0 or less is no process number, and the text then leaves it out.
    case PreparedRun::Refusal::AnotherRunGoing:
        showMessage(MessageIcon::Warning,
                    prepared.lock->holder() > 0
                        ? tr("Another Pelmora download is running (process %1). Try again when it has "
                             "ended.")
                              .arg(prepared.lock->holder())
                        : tr("Another Pelmora download is running. Try again when it has ended."),
                    MessageButtons::Ok);
        return;
    case PreparedRun::Refusal::LockNotWritable:
        showMessage(MessageIcon::Warning,
                    tr("The run lock \"%1\" cannot be written: %2. Nothing was downloaded.")
                        .arg(QDir::toNativeSeparators(prepared.lock->path()), prepared.lock->failure()),
                    MessageButtons::Ok);
        return;
    }

    // This must come before runJobOf, which takes the mode from the member and not from the boxes.
    m_outputMode = mode;
    if (source) {
        RunJob job = runJobOf(*source, layout);
        // The lambda keeps its own copy of the request, because the job is moved into the run on
        // the next statement while the mapping from download to result path is still needed
        // afterwards.
        auto outputOf = [request = job.request](const std::string& download) {
            return resultPathOf(request, download);
        };
        // The lock's ownership goes to the controller, which gives it up when the run has
        // finished. On the refusals above it goes away with the local prepared instead.
        m_run->start(std::move(job), m_services.makeClient, std::move(prepared.lock), outputOf,
                     m_outputMode == pelmora::OutputMode::MStockUpdate);
    }
}

void MainForm::runEnded(int runSerial, const QString& failure, bool closeAsked)
{
    m_runSerial = runSerial; // the next run's record files count on from here
    // What the run does not handle itself ends it and is reported here.
    if (!failure.isEmpty())
        showError(failure);
    // The order matters: the results are taken over first, then listeners of runFinished can find
    // them, and closing comes last so that both are done before the window goes.
    showRunOutcomes();
    emit runFinished();
    if (closeAsked)
        close(); // asked for during the run
}

// Running and Stopping count alike as not idle. The refresh at the end is needed because Retry
// Failed and Save Results depend on the run's state as well.
void MainForm::runStateChanged(RunState state)
{
    const bool idle = state == RunState::Idle;
    // A run keeps the list, the settings and the folders it started with.
    for (QAction* action : {m_deleteAll, m_settings, m_checkConnection})
        action->setEnabled(idle);
    if (!idle)
        m_paste->setEnabled(false); // enabled again by a right click on the idle list
    // The run knows its entries by row number only, so entries dropped in during a run could make
    // those numbers point at the wrong tickers.
    setAcceptDrops(idle);
    updateResultsActions();
}

// Only the first MaxFetchedEntries rows are looked at. An unchecked entry beyond them does not
// count, so such a list still leads to the question whether to fetch everything again.
bool MainForm::hasEntryToFetch() const
{
    for (int row = 0; row < m_downloadChkList->count() && row < pelmora::MaxFetchedEntries; ++row)
        if (m_downloadChkList->state(row) == pelmora::EntryState::Unchecked)
            return true;
    return false;
}

// Copies the boxes, the date, the folders and the file name into plain values on the window's
// thread, so that the run needs no widget and later changes in the window do not reach it.
RunJob MainForm::runJobOf(const pelmora::SourceRow& source, const pelmora::TextLayout& layout)
{
    RunChoices choices;
    choices.mode = m_outputMode;
    choices.addName = m_ckAddName->isChecked();
    choices.saveAdjClose = m_ckSaveAdjCls->isChecked();
    choices.adjustAll = m_chkAdjustAll->isChecked();
    choices.newDays = m_chkNewDays->isChecked();
    choices.ascending = m_ckAscending->isChecked();
    choices.start = m_datePicker1->date();
    choices.saveToDir = m_saveToDir;
    choices.updateFileName = m_edFileName->text();
    choices.layout = layout;
    RunJob job;
    // The job keeps only the address, so the source row has to outlive the run.
    job.source = &source;
    job.services = SettingsStore().readServices();
    // Today's date is taken once for the whole job; a run that goes on past midnight keeps the day
    // it started on.
    job.request = runRequestFor(source, choices, clockToday(), m_tempDir, m_regional);
    // The job carries the count on from the last run, and runEnded stores the number that comes
    // back.
    job.runSerial = m_runSerial;
    return job;
}
