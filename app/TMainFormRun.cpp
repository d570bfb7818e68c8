// The download run: Get Data and what a run fixes at its start.
#include "TMainForm.h"

#include "Clock.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "MStockUpdate.h"
#include "RunDriver.h"
#include "RunLock.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

pelmora::CivilDate civil(const QDate& date)
{
    return {date.year(), date.month(), date.day()};
}

// Encodes the path as the bytes the system's file functions take, so that code working with
// std::string opens the same file as Qt does.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

// A row of checks comes first, and each refusal returns before m_run->begin(), so a refused click
// leaves the work lists and the output mode of the last run alone. Only then does the run begin,
// fetch and end, all within this call.
void TMainForm::btnGetDataClick()
{
    if (m_run->isRunning())
        return; // one run at a time: the lists belong to the run under way
    if (DownloadChkList->count() == 0) {
        showMessage(MessageIcon::Warning, tr("You need some symbols to download."),
                    MessageButtons::Ok);
        return;
    }
    // Update wins if both MetaStock boxes are ticked, and neither ticked means CSV. The mode is
    // read once here and used for the check below and for the whole run.
    const pelmora::TOutputMode mode = ckMStokUpdate->isChecked()  ? pelmora::omMStockUpdate
                                      : ckMStokHist->isChecked() ? pelmora::omMStockFormat
                                                                 : pelmora::omCsv;
    // Null when no source is selected. The checks that need a source are then passed over, and the
    // run begins and ends without fetching.
    const pelmora::SourceRow* source = selectedSource();
    if (source &&
        pelmora::adjCloseMeetsMetaStock(*source, ckSaveAdjCls->isChecked(), chkAdjustAll->isChecked(), mode)) {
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
        // An empty text means the name can be used.
        if (!problem.empty()) {
            showMessage(MessageIcon::Warning, QString::fromLocal8Bit(problem.c_str()), MessageButtons::Ok);
            return;
        }
        const QString updateFile = QDir(FSaveToDir).filePath(edFileName->text());
        // The tests run from left to right, so the question comes up only when a file of that name
        // is there. Any answer but Yes, a closed dialog included, gives up the run.
        if (!edFileName->text().isEmpty() && QFileInfo(updateFile).isFile() &&
            showMessage(MessageIcon::Confirmation,
                        tr("%1 already exists. Do you want to over write it?").arg(edFileName->text()),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
    }
    // A source can be listed without a way to fetch from it; its makeFetch is then empty.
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
    QString tempProblem;
    // The folder is made once and kept for later clicks. If that fails, TempDir stays empty and
    // the next click tries again.
    if (TempDir.isEmpty())
        TempDir = FileUtils::getTempDirectory(&tempProblem);
    if (TempDir.isEmpty()) {
        showMessage(MessageIcon::Warning,
                    tr("There is no private temporary folder to download into: none could be made "
                       "in \"%1\": %2.").arg(QDir::toNativeSeparators(QDir::tempPath()), tempProblem),
                    MessageButtons::Ok);
        return;
    }

    // Downloads there are deleted: results saved there would be lost.
    if (FileUtils::isSameOrInside(FSaveToDir, TempDir)) {
        showMessage(MessageIcon::Warning,
                    tr("The save folder \"%1\" is Pelmora's temporary folder or lies in it, where files are "
                       "deleted. Choose another folder with Save To.")
                        .arg(QDir::toNativeSeparators(FSaveToDir)),
                    MessageButtons::Ok);
        return;
    }

    // A command-line run uses the same names in its temporary folder: one run at a time.
    RunLock lock(FileUtils::getRunLockFolder());
    // The lock is a local object, so it lives until this method returns and spans the whole run,
    // the call to end() included.
    switch (lock.tryLock()) {
    case RunLock::Result::Locked:
        break;
    case RunLock::Result::Busy:
        // The process number is named only when the lock knows it; a holder of 0 gets the text
        // without one.
        showMessage(MessageIcon::Warning,
                    lock.holder() > 0
                        ? tr("Another Pelmora download is running (process %1). Try again when it has "
                             "ended.").arg(lock.holder())
                        : tr("Another Pelmora download is running. Try again when it has ended."),
                    MessageButtons::Ok);
        return;
    // A lock that cannot be taken stops the run just as a busy one does, since nothing would then
    // keep a second run out of the same temporary files.
    case RunLock::Result::Failed:
        showMessage(MessageIcon::Warning,
                    tr("The run lock \"%1\" cannot be written: %2. Nothing was downloaded.")
                        .arg(QDir::toNativeSeparators(lock.path()), lock.failure()),
                    MessageButtons::Ok);
        return;
    }

    // Nothing between the last check and this line can return, so each begin() is followed by the
    // end() below, also after an exception caught here.
    m_run->begin();
    // Must be set before runSource, because fetchSettings and runContext both read the mode from
    // this field and not from the boxes.
    FOutputMode = mode;
    // Both lists still hold the last run's entries. They are handed to the driver, which would
    // otherwise start with them.
    UpdateWorkList->clear();
    ConvertWorkList->clear();
    try {
        if (source)
            runSource(*source);
    } catch (const std::exception& error) {
        // What the run does not handle itself ends it and is reported here.
        m_run->endFetching();
        showError(QString::fromLocal8Bit(error.what()));
    }
    // end() tells whether the window was asked to close while the run was going on; the closing
    // waited until now so that the run could finish with the window still there.
    if (m_run->end())
        close(); // asked for during the run
}

// Gathers the window's settings into one request and passes it to the driver function of the same
// name. The request is filled before the driver starts, so boxes changed later do not alter its
// values.
void TMainForm::runSource(const pelmora::SourceRow& source)
{
    pelmora::RunRequest request;
    request.fetch = fetchSettings();
    request.conversion = runContext();
    request.updateFileName = localPath(edFileName->text());
    request.newDays = chkNewDays->isChecked();
    pelmora::runSource(source, SettingsStore().readServices(), *m_run, m_services.makeClient, request,
                       *UpdateWorkList, *ConvertWorkList);
}

pelmora::ConversionContext TMainForm::runContext()
{
    pelmora::ConversionContext context;
    context.outputMode = FOutputMode;
    context.saveToDir = localPath(FSaveToDir);
    context.tempDir = localPath(TempDir);
    // Which prices are kept depends on the source as well as on the two boxes. Without a source
    // only the tick itself is taken over.
    if (const pelmora::SourceRow* source = selectedSource())
        pelmora::setAdjustedPrices(*source, ckSaveAdjCls->isChecked(), chkAdjustAll->isChecked(), context);
    else
        context.saveAdjClose = ckSaveAdjCls->isChecked();
    context.ascending = ckAscending->isChecked();
    context.regional = m_regional;
    // Passed by address, not as a copy: what the conversions change through it stays in RunSerial,
    // which must outlive the context.
    context.runSerial = &RunSerial;
    return context;
}

// Today's date is read once for the run, so tickers fetched after midnight still use the day the
// run began.
pelmora::FetchSettings TMainForm::fetchSettings() const
{
    pelmora::FetchSettings settings;
    settings.mode = FOutputMode;
    settings.addName = ckAddName->isChecked();
    settings.today = civil(today());
    settings.pickerDate = civil(DatePicker1->date());
    settings.tempDir = localPath(TempDir);
    return settings;
}
