// The download run: Get Data, the Yahoo driver, and the window as the run's host.
#include "TMainForm.h"

#include "AsciiFileReader.h"
#include "Clock.h"
#include "CurlHttpClient.h"
#include "Dialogs.h"
#include "EscKeyWatcher.h"
#include "MStockUpdate.h"
#include "RunDriver.h"
#include "SourceTable.h"
#include "TickerText.h"
#include "Widgets.h"
#include "YahooConversion.h"
#include "YahooSource.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

pelmora::CivilDate civil(const QDate& date)
{
    return {date.year(), date.month(), date.day()};
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

void TMainForm::btnGetDataClick()
{
    if (FRunInProgress)
        return; // one run at a time: the lists belong to the run under way
    if (DownloadChkList->count() == 0) {
        showMessage(MessageIcon::Warning, tr("You need some symbols to download."),
                    MessageButtons::Ok);
        return;
    }
    if (ckMStokUpdate->isChecked()) {
        const QString updateFile = QDir(FSaveToDir).filePath(edFileName->text());
        if (!edFileName->text().isEmpty() && QFileInfo(updateFile).isFile() &&
            showMessage(MessageIcon::Confirmation,
                        tr("%1 already exists. Do you want to over write it?").arg(edFileName->text()),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
    }
    setToolTip(tr("Press and hold ESC key to abort download"));
    btnDone->setFocus();
    FOutputMode = ckMStokUpdate->isChecked()  ? pelmora::omMStockUpdate
                  : ckMStokHist->isChecked() ? pelmora::omMStockFormat
                                             : pelmora::omCsv;
    UpdateWorkList->clear();
    ConvertWorkList->clear();

    beginRun();
    try {
        switch (cbSource->currentIndex()) {
        case Sources::Yahoo:
            RunYahoo();
            break;
        case Sources::Msn:
        case Sources::Google:
        case Sources::Otc:
            showMessage(MessageIcon::Information,
                        tr("Downloading from %1 is not available in this version.")
                            .arg(cbSource->currentText()),
                        MessageButtons::Ok);
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        // What the run does not handle itself ends it and is reported here.
        endFetching();
        showError(QString::fromLocal8Bit(error.what()));
    }

    setToolTip(tr("Press F1 key for Help"));
    restoreDefaultCursor();
    btnDone->setText(tr("Done"));
    btnDone->setFocus();
    endRun();
}

pelmora::ConversionContext TMainForm::runContext()
{
    pelmora::ConversionContext context;
    context.outputMode = FOutputMode;
    context.saveToDir = localPath(FSaveToDir);
    context.tempDir = localPath(TempDir);
    context.saveAdjClose = ckSaveAdjCls->isChecked();
    context.ascending = ckAscending->isChecked();
    context.regional = FRegional;
    context.runSerial = &RunSerial;
    return context;
}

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

pelmora::ClientFactory TMainForm::clientFactory()
{
    return [](bool followRedirects) {
        pelmora::CurlHttpClient::Options options;
        options.followRedirects = followRedirects;
        // While a request waits the window keeps painting and answering.
        options.pump = [] { QCoreApplication::processEvents(); };
        return std::make_unique<pelmora::CurlHttpClient>(options);
    };
}

void TMainForm::runWith(const pelmora::FetchSource& source,
                        const std::function<bool(const std::string&)>& convert)
{
    m_runContext = runContext();
    m_runUpdateFileName = localPath(edFileName->text());
    pelmora::RunSteps steps;
    steps.convert = convert;
    steps.writeUpdate = [this](std::vector<std::string>& paths) { WriteMStockUpdate(paths); };
    pelmora::runDriver(source, *this, clientFactory(), fetchSettings(), steps, *UpdateWorkList,
                       *ConvertWorkList);
}

void TMainForm::RunYahoo()
{
    runWith(pelmora::YahooSource(SettingsStore().readServices()),
            [this](const std::string& path) { return ConvertYahoo(path); });
}

void TMainForm::FetchYahoo()
{
    m_runContext = runContext();
    pelmora::fetchLoop(pelmora::YahooSource(SettingsStore().readServices()), *this, clientFactory(),
                       fetchSettings(), *UpdateWorkList, *ConvertWorkList);
}

bool TMainForm::ConvertYahoo(const std::string& path)
{
    return pelmora::ConvertYahoo(path, m_runContext);
}

void TMainForm::ConvertAsciiFile(const std::string& path)
{
    pelmora::ConvertAsciiFile(path, m_runContext);
}

void TMainForm::WriteMStockUpdate(std::vector<std::string>& paths)
{
    pelmora::WriteMStockUpdate(paths, m_runUpdateFileName, m_runContext);
}

int TMainForm::entryCount() const
{
    return DownloadChkList->count();
}

std::string TMainForm::entryText(int index) const
{
    return toAnsi(DownloadChkList->entryText(index)).toStdString();
}

pelmora::EntryState TMainForm::entryState(int index) const
{
    switch (DownloadChkList->state(index)) {
    case cbChecked:
        return pelmora::EntryState::Checked;
    case cbGrayed:
        return pelmora::EntryState::Grayed;
    default:
        return pelmora::EntryState::Unchecked;
    }
}

void TMainForm::setEntryState(int index, pelmora::EntryState state)
{
    if (index < 0 || index >= DownloadChkList->count())
        return;
    DownloadChkList->setState(index, state == pelmora::EntryState::Checked  ? cbChecked
                                     : state == pelmora::EntryState::Grayed ? cbGrayed
                                                                            : cbUnchecked);
}

void TMainForm::processMessages()
{
    QCoreApplication::processEvents();
}

bool TMainForm::escDown() const
{
    // A close asked for during the run stops it as ESC does, at the next ticker.
    return FCloseRequested || (m_services.esc && m_services.esc->isDown());
}

void TMainForm::beginFetching(int toFetch)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnDone->setText(tr("Wait..."));
    pbDownload->setRange(0, toFetch);
    pbDownload->setValue(0);
    pbDownload->setVisible(true);
    pbDownload->setEnabled(true);
}

void TMainForm::showFetching(int number, int total)
{
    lblSymList->setText(tr("Fetching %1 of %2").arg(number).arg(total));
    pbDownload->setValue(qMin(pbDownload->value() + 1, pbDownload->maximum()));
}

void TMainForm::scrollList()
{
    ScrollDownloadList();
}

void TMainForm::endFetching()
{
    restoreDefaultCursor();
    pbDownload->setEnabled(false);
    pbDownload->setVisible(false);
    refreshListCaption();
}

bool TMainForm::askTryRemaining(const std::string& problem, bool transportFault)
{
    if (FCloseRequested)
        return false; // the user is leaving: no question, the run just ends
    QString text = QString::fromLocal8Bit(problem.c_str());
    if (transportFault)
        text = tr("We have problem: ") + text;
    text += QStringLiteral("\n\r") + tr("Try remaining Symbols/Tickers?");
    return showMessage(MessageIcon::Warning, text, MessageButtons::YesNo) == MessageAnswer::Yes;
}
