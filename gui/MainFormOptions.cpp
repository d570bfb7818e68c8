// The option rules, the start date, the save folder, help and the Done button.
#include "MainForm.h"

#include "DesktopHelp.h"
#include "Dialogs.h"
#include "HelpIntfs.h"
#include "ShellOpener.h"
#include "StartDate.h"
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Each rule sets exactly the boxes its row names, in the row's order. Unticking a box
// from here runs that box's own rule through its toggled signal, as a click would.

bool MainForm::sourceOffersAdjClose() const
{
    const pelmora::SourceRow* source = selectedSource();
    return source && source->offersAdjClose;
}

// A MetaStock file needs the open, high and low, and "Save Adj Close" keeps the adjusted
// close alone: where it applies, the MetaStock forms stay hidden.
bool MainForm::adjCloseApplies() const
{
    return m_ckSaveAdjCls->isChecked() && sourceOffersAdjClose() && !m_chkAdjustAll->isChecked();
}

void MainForm::ckSaveAdjClsClick()
{
    if (adjCloseApplies()) {
        m_ckMStokHist->hide();
        m_ckMStokUpdate->hide();
        m_edFileName->hide();
    } else {
        const bool neither = !m_ckAddName->isChecked() && !m_ckAscending->isChecked();
        m_ckMStokHist->setVisible(neither);
        m_ckMStokUpdate->setVisible(neither);
        m_edFileName->setVisible(m_ckMStokUpdate->isChecked());
    }
}

// "Add Symbol Name" and "Ascending Order" follow one rule, each with the other as partner.
void MainForm::nameOrAscendingRule(QCheckBox* self, QCheckBox* partner)
{
    if (self->isChecked()) {
        m_ckMStokHist->hide();
        m_ckMStokUpdate->hide();
        m_edFileName->hide();
    } else {
        m_ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        m_ckMStokHist->setVisible(!partner->isChecked() && !adjCloseApplies());
        m_ckMStokUpdate->setVisible(!partner->isChecked() && !adjCloseApplies());
        m_edFileName->setVisible(m_ckMStokUpdate->isChecked());
    }
}

// After a change of source the boxes stand as the rules would have left them had the
// new source been shown all along. A MetaStock form picked where "Save Adj Close" did
// not apply gives way to it where it does: the form is unticked, by its own rule.
void MainForm::showOptionsOf(const pelmora::SourceRow& source)
{
    const bool adjClose = m_ckSaveAdjCls->isChecked() && source.offersAdjClose;
    if (adjClose) {
        m_ckMStokUpdate->setChecked(false);
        m_ckMStokHist->setChecked(false);
    }
    if (adjClose)
        m_ckMStokFolder->setChecked(false);
    const bool noMetaStock = !m_ckMStokUpdate->isChecked() && !m_ckMStokHist->isChecked();
    const bool noFolder = !m_ckMStokFolder->isChecked();
    m_ckSaveAdjCls->setVisible(source.offersAdjClose && noMetaStock && noFolder);
    m_ckAscending->setVisible(noMetaStock && noFolder);
    m_ckAddName->setVisible(noMetaStock);
    if (noMetaStock && noFolder) {
        const bool offered = !m_ckAddName->isChecked() && !m_ckAscending->isChecked() && !adjClose;
        m_ckMStokUpdate->setVisible(offered);
        m_ckMStokHist->setVisible(offered);
    }
    showFolderBox();
    placeNewDaysBoxes();
}

// "Add New Days" and "Adjust All Prices" share the row the daily update's file name takes.
// The update file is made whole, so with it "Add New Days" gives way and "Adjust All
// Prices" takes the place of "Save Adj Close", which every MetaStock form hides; so does
// the folder, which is written whole too. Adjusting needs a source's adjusted close.
void MainForm::placeNewDaysBoxes()
{
    const bool update = m_ckMStokUpdate->isChecked();
    m_chkNewDays->setVisible(!update && !m_ckMStokFolder->isChecked());
    m_chkAdjustAll->move(update ? m_ckSaveAdjCls->pos() : QPoint(124, m_chkNewDays->y()));
    m_chkAdjustAll->setVisible(sourceOffersAdjClose());
}

// "MetaStock Folder" is a MetaStock form too, but keeps "Add Symbol Name": the name goes
// into the folder's security. It is offered where the other forms could be ticked, and
// while it is ticked the options that do not go with it stay hidden, whatever rule ran.
void MainForm::showFolderBox()
{
    if (m_ckMStokFolder->isChecked()) {
        m_ckMStokFolder->show();
        m_ckSaveAdjCls->hide();
        m_ckAscending->hide();
        m_ckMStokUpdate->hide();
        m_ckMStokHist->hide();
        m_edFileName->hide();
        return;
    }
    m_ckMStokFolder->setVisible(!m_ckMStokUpdate->isChecked() && !m_ckMStokHist->isChecked() &&
                                !m_ckAscending->isChecked() && !adjCloseApplies());
}

void MainForm::ckMStokFolderClick()
{
    if (m_ckMStokFolder->isChecked()) {
        m_ckMStokUpdate->setChecked(false);
        m_ckMStokHist->setChecked(false);
        showFolderBox();
    } else {
        m_ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        m_ckAscending->show();
        const bool offered = !m_ckAddName->isChecked() && !adjCloseApplies();
        m_ckMStokUpdate->setVisible(offered);
        m_ckMStokHist->setVisible(offered);
    }
}

void MainForm::ckAddNameClick()
{
    nameOrAscendingRule(m_ckAddName, m_ckAscending);
}

void MainForm::ckAscendingClick()
{
    nameOrAscendingRule(m_ckAscending, m_ckAddName);
}

void MainForm::ckMStokHistClick()
{
    if (m_ckMStokHist->isChecked()) {
        m_ckAscending->hide();
        m_ckSaveAdjCls->hide();
        m_ckMStokUpdate->hide();
        m_ckMStokUpdate->setChecked(false);
        m_ckAddName->hide();
        m_ckAddName->setChecked(false);
        m_edFileName->hide();
    } else {
        m_ckMStokHist->show();
        m_ckMStokUpdate->show();
        m_ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        m_ckAscending->setVisible(!m_ckMStokUpdate->isChecked());
        m_edFileName->setVisible(m_ckMStokUpdate->isChecked());
        m_ckAddName->setVisible(!m_ckMStokUpdate->isChecked());
    }
}

void MainForm::ckMStokUpdateClick()
{
    if (m_ckMStokUpdate->isChecked()) {
        m_ckAscending->hide();
        m_ckSaveAdjCls->hide();
        m_ckMStokHist->setChecked(false);
        m_ckMStokHist->hide();
        m_edFileName->show();
        m_ckAddName->hide();
        m_ckAddName->setChecked(false);
    } else {
        m_ckSaveAdjCls->setVisible(sourceOffersAdjClose());
        m_ckAscending->setVisible(!m_ckMStokHist->isChecked());
        m_ckMStokHist->show();
        m_edFileName->hide();
        m_ckAddName->setVisible(!m_ckMStokHist->isChecked());
    }
}

void MainForm::datePicker1Change()
{
    // A new start date means every ticker is fetched again.
    for (int row = 0; row < m_downloadChkList->count(); ++row)
        m_downloadChkList->setState(row, pelmora::EntryState::Unchecked);
}

void MainForm::datePicker1Exit()
{
    const pelmora::SourceRow* source = selectedSource();
    if (source && startGivesWeeklyData(*source, m_datePicker1->date(), clockToday())) {
        showMessage(MessageIcon::Warning,
                    tr("You will get weekly data with MSN\nif you ask for about 5 or more years "
                       "of data"),
                    MessageButtons::Ok);
    }
}

void MainForm::btnSaveToClick()
{
    const int source = m_cbSource->currentIndex();
    if (pelmora::sourceAt(source))
        m_saveToDir = dataDirOf(source);
    const std::optional<QString> chosen = m_services.dialogs->chooseFolder(
        this, tr("Select Folder/Directory"),
        tr("This is the Folder/Directory where your downloaded data will be saved."), m_saveToDir);
    if (!chosen)
        return;
    m_saveToDir = *chosen;
    m_lblSaveToDir->setPath(m_saveToDir);
    if (source >= 0 && source < m_dataDirs.size())
        m_dataDirs[source] = m_saveToDir;
}

void MainForm::lblVantrelComDblClick()
{
    m_services.shell->open(m_site.address);
    QCoreApplication::processEvents();
}

bool MainForm::formKeyDown(int key)
{
    if (key != Qt::Key_F1)
        return false;
    // The help file beside the program, as the help event opens it: the current folder
    // may be any. Without a desktop program for it, the program's own help window.
    const QUrl helpFile = QUrl::fromLocalFile(m_helpFile);
    if (!pelmora::help::desktopOpensChm() || !m_services.shell->open(helpFile))
        pelmora::help::helpShowTableOfContents(m_helpFile, this);
    QCoreApplication::processEvents();
    return true;
}

void MainForm::formHelp()
{
    if (pelmora::help::desktopOpensChm())
        m_services.shell->open(QUrl::fromLocalFile(m_helpFile));
    // The application's own help processing goes on: the registered viewer gets the
    // request too.
    pelmora::help::helpShowTableOfContents(m_helpFile, this);
}

void MainForm::btnDoneClick()
{
    if (!m_run->isRunning()) {
        close();
        return;
    }
    // During a run Done stops it at once, the request under way included; the window
    // stays to show what became of each ticker.
    m_run->stopRun();
}
