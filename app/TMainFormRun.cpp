// The download run: Get Data and what a run fixes at its start.
#include "TMainForm.h"

#include "Dialogs.h"
#include "MStockUpdate.h"
#include "RunSetup.h"
#include "StartDate.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

void TMainForm::btnGetDataClick()
{
    if (m_run->isRunning())
        return; // one run at a time: the lists belong to the run under way
    if (DownloadChkList->count() == 0) {
        showMessage(MessageIcon::Warning, tr("You need some symbols to download."),
                    MessageButtons::Ok);
        return;
    }
    const pelmora::TOutputMode mode = ckMStokUpdate->isChecked()  ? pelmora::omMStockUpdate
                                      : ckMStokHist->isChecked() ? pelmora::omMStockFormat
                                                                 : pelmora::omCsv;
    const pelmora::SourceRow* source = selectedSource();
    if (source && pelmora::adjCloseMeetsMetaStock(*source, ckSaveAdjCls->isChecked(), mode)) {
        showMessage(MessageIcon::Warning,
                    tr("Save Adj Close keeps only the adjusted close, and MStock Update and MStock "
                       "Format need the open, high and low as well. Untick Save Adj Close, or save "
                       "CSV files."),
                    MessageButtons::Ok);
        return;
    }
    if (ckMStokUpdate->isChecked()) {
        // A name the update file cannot have is refused before anything is downloaded.
        const std::string problem =
            pelmora::updateFileNameProblem(localPath(FSaveToDir), localPath(edFileName->text()));
        if (!problem.empty()) {
            showMessage(MessageIcon::Warning, QString::fromLocal8Bit(problem.c_str()), MessageButtons::Ok);
            return;
        }
        const QString updateFile = QDir(FSaveToDir).filePath(edFileName->text());
        if (!edFileName->text().isEmpty() && QFileInfo(updateFile).isFile() &&
            showMessage(MessageIcon::Confirmation,
                        tr("%1 already exists. Do you want to over write it?").arg(edFileName->text()),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
    }
    if (source && !source->makeFetch) {
        showMessage(MessageIcon::Information,
                    tr("Downloading from %1 is not available in this version.").arg(cbSource->currentText()),
                    MessageButtons::Ok);
        return;
    }
    // A keyed source asks nothing without its key.
    if (source) {
        const SettingsStore store;
        if (const QString problem = store.keyMessage(*source, store.readServices()); !problem.isEmpty()) {
            showMessage(MessageIcon::Warning, problem, MessageButtons::Ok);
            return;
        }
    }
    // Downloads go only into the program's private folder, never anywhere else.
    PreparedRun prepared = prepareRun(FSaveToDir, TempDir);
    TempDir = prepared.tempDir;
    switch (prepared.refusal) {
    case PreparedRun::Refusal::None:
        break;
    case PreparedRun::Refusal::NoTemporaryFolder:
        showMessage(MessageIcon::Warning,
                    tr("There is no private temporary folder to download into: none could be made "
                       "in \"%1\": %2.").arg(QDir::toNativeSeparators(QDir::tempPath()), prepared.tempProblem),
                    MessageButtons::Ok);
        return;
    case PreparedRun::Refusal::SaveFolderInTemporaryFolder:
        showMessage(MessageIcon::Warning,
                    tr("The save folder \"%1\" is Pelmora's temporary folder or lies in it, where files are "
                       "deleted. Choose another folder with Save To.")
                        .arg(QDir::toNativeSeparators(FSaveToDir)),
                    MessageButtons::Ok);
        return;
    case PreparedRun::Refusal::AnotherRunGoing:
        showMessage(MessageIcon::Warning,
                    prepared.lock->holder() > 0
                        ? tr("Another Pelmora download is running (process %1). Try again when it has "
                             "ended.").arg(prepared.lock->holder())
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

    m_run->begin();
    FOutputMode = mode;
    try {
        if (source) {
            RunJob job = runJobOf(*source);
            job.run(*m_run, m_services.makeClient);
            RunSerial = job.runSerial; // the next run's record files count on from here
        }
    } catch (const std::exception& error) {
        // What the run does not handle itself ends it and is reported here.
        m_run->endFetching();
        showError(QString::fromLocal8Bit(error.what()));
    }
    if (m_run->end())
        close(); // asked for during the run
}

RunJob TMainForm::runJobOf(const pelmora::SourceRow& source)
{
    RunChoices choices;
    choices.mode = FOutputMode;
    choices.addName = ckAddName->isChecked();
    choices.saveAdjClose = ckSaveAdjCls->isChecked();
    choices.ascending = ckAscending->isChecked();
    choices.start = DatePicker1->date();
    choices.saveToDir = FSaveToDir;
    choices.updateFileName = edFileName->text();
    RunJob job;
    job.source = &source;
    job.services = SettingsStore().readServices();
    job.request = runRequestFor(choices, clockToday(), TempDir, m_regional);
    job.runSerial = RunSerial;
    return job;
}
