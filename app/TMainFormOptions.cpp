// The option rules, the start date, the save folder, help and the Done button.
#include "TMainForm.h"

#include "DesktopHelp.h"
#include "Dialogs.h"
#include "HelpIntfs.h"
#include "ShellOpener.h"
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Each rule sets exactly the boxes its row names, in the row's order. Unticking a box
// from here runs that box's own rule through its toggled signal, as a click would.

bool TMainForm::sourceOffersAdjClose() const
{
    const pelmora::SourceRow* source = selectedSource();
    return source && source->offersAdjClose;
}

// A MetaStock file needs the open, high and low, and "Save Adj Close" keeps the adjusted
// close alone: where it applies, the MetaStock forms stay hidden.
bool TMainForm::adjCloseApplies() const
{
    return ckSaveAdjCls->isChecked() && sourceOffersAdjClose() && !chkAdjustAll->isChecked();
}

void TMainForm::ckSaveAdjClsClick()
{
    if (adjCloseApplies()) {
        ckMStokHist->hide();
        ckMStokUpdate->hide();
        edFileName->hide();
    } else {
        const bool neither = !ckAddName->isChecked() && !ckAscending->isChecked();
        ckMStokHist->setVisible(neither);
        ckMStokUpdate->setVisible(neither);
        edFileName->setVisible(ckMStokUpdate->isChecked());
    }
}

// "Add Symbol Name" and "Ascending Order" follow one rule, each with the other as partner.
void TMainForm::nameOrAscendingRule(QCheckBox* self, QCheckBox* partner)
{
    if (self->isChecked()) {
        ckMStokHist->hide();
        ckMStokUpdate->hide();
        edFileName->hide();
    } else {
        ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        ckMStokHist->setVisible(!partner->isChecked() && !adjCloseApplies());
        ckMStokUpdate->setVisible(!partner->isChecked() && !adjCloseApplies());
        edFileName->setVisible(ckMStokUpdate->isChecked());
    }
}

// After a change of source the boxes stand as the rules would have left them had the
// new source been shown all along. A MetaStock form picked where "Save Adj Close" did
// not apply gives way to it where it does: the form is unticked, by its own rule.
void TMainForm::showOptionsOf(const pelmora::SourceRow& source)
{
    const bool adjClose = ckSaveAdjCls->isChecked() && source.offersAdjClose;
    if (adjClose) {
        ckMStokUpdate->setChecked(false);
        ckMStokHist->setChecked(false);
    }
    const bool noMetaStock = !ckMStokUpdate->isChecked() && !ckMStokHist->isChecked();
    ckSaveAdjCls->setVisible(source.offersAdjClose && noMetaStock);
    ckAscending->setVisible(noMetaStock);
    ckAddName->setVisible(noMetaStock);
    if (noMetaStock) {
        const bool offered = !ckAddName->isChecked() && !ckAscending->isChecked() && !adjClose;
        ckMStokUpdate->setVisible(offered);
        ckMStokHist->setVisible(offered);
    }
}

void TMainForm::ckAddNameClick()
{
    nameOrAscendingRule(ckAddName, ckAscending);
}

void TMainForm::ckAscendingClick()
{
    nameOrAscendingRule(ckAscending, ckAddName);
}

void TMainForm::ckMStokHistClick()
{
    if (ckMStokHist->isChecked()) {
        ckAscending->hide();
        ckSaveAdjCls->hide();
        ckMStokUpdate->hide();
        ckMStokUpdate->setChecked(false);
        ckAddName->hide();
        ckAddName->setChecked(false);
        edFileName->hide();
    } else {
        ckMStokHist->show();
        ckMStokUpdate->show();
        ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        ckAscending->setVisible(!ckMStokUpdate->isChecked());
        edFileName->setVisible(ckMStokUpdate->isChecked());
        ckAddName->setVisible(!ckMStokUpdate->isChecked());
    }
}

void TMainForm::ckMStokUpdateClick()
{
    if (ckMStokUpdate->isChecked()) {
        ckAscending->hide();
        ckSaveAdjCls->hide();
        ckMStokHist->setChecked(false);
        ckMStokHist->hide();
        edFileName->show();
        ckAddName->hide();
        ckAddName->setChecked(false);
    } else {
        ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        ckAscending->setVisible(!ckMStokHist->isChecked());
        ckMStokHist->show();
        edFileName->hide();
        ckAddName->setVisible(!ckMStokHist->isChecked());
    }
}

void TMainForm::DatePicker1Change()
{
    if (m_run->isRunning())
        return;
    // A new start date means every ticker is fetched again.
    for (int row = 0; row < DownloadChkList->count(); ++row)
        DownloadChkList->setState(row, cbUnchecked);
}

void TMainForm::DatePicker1Exit()
{
    const pelmora::SourceRow* source = selectedSource();
    if (DatePicker1->date() < today().addDays(-1800) && source && source->weeklyForLongRanges) {
        showMessage(MessageIcon::Warning,
                    tr("You will get weekly data with MSN\nif you ask for about 5 or more years "
                       "of data"),
                    MessageButtons::Ok);
    }
}

void TMainForm::btnSaveToClick()
{
    if (m_run->isRunning())
        return;
    const int source = cbSource->currentIndex();
    if (pelmora::sourceAt(source))
        FSaveToDir = dataDirOf(source);
    const std::optional<QString> chosen = m_services.dialogs->chooseFolder(
        this, tr("Select Folder/Directory"),
        tr("This is the Folder/Directory where your downloaded data will be saved."), FSaveToDir);
    if (!chosen)
        return;
    FSaveToDir = *chosen;
    lblSaveToDir->setPath(FSaveToDir);
    if (source >= 0 && source < m_dataDirs.size())
        m_dataDirs[source] = FSaveToDir;
}

void TMainForm::lblVantrelComDblClick()
{
    m_services.shell->open(m_site.address);
    QCoreApplication::processEvents();
}

bool TMainForm::FormKeyDown(int key)
{
    if (key != Qt::Key_F1)
        return false;
    // The help file beside the program, as the help event opens it: the current folder
    // may be any. Without a desktop program for it, the program's own help window.
    const QUrl helpFile = QUrl::fromLocalFile(FHelpFile);
    if (!pelmora::help::desktopOpensChm() || !m_services.shell->open(helpFile))
        pelmora::help::HelpShowTableOfContents(FHelpFile, this);
    QCoreApplication::processEvents();
    return true;
}

void TMainForm::FormHelp()
{
    if (pelmora::help::desktopOpensChm())
        m_services.shell->open(QUrl::fromLocalFile(FHelpFile));
    // The application's own help processing goes on: the registered viewer gets the
    // request too.
    pelmora::help::HelpShowTableOfContents(FHelpFile, this);
}

void TMainForm::btnDoneClick()
{
    if (!m_run->isRunning()) {
        close();
        return;
    }
    // During a run Done stops it at once, the request under way included; the window
    // stays to show what became of each ticker.
    m_run->stopRun();
}
