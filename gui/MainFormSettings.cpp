// The settings dialog and the connection check, reached from the list's menu.
#include "MainForm.h"

#include "ConnectionCheckDialog.h"
#include "Dialogs.h"
#include "FileUtils.h"
#include "RunSetup.h"
#include "SettingsDialog.h"
#include "StartDate.h"
#include "TickerText.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// One of the two dialogs is open: the other waits (a closed one may still await deletion).
bool settingsOrCheckOpen(const QWidget* form)
{
    // Both dialogs are made with the form as parent, so a search of its children finds them and no
    // pointer has to be kept. The visibility test passes over one that is closed but not yet
    // deleted.
    for (const QDialog* dialog : form->findChildren<QDialog*>())
        if (dialog->isVisible() &&
            (qobject_cast<const SettingsDialog*>(dialog) || qobject_cast<const ConnectionCheckDialog*>(dialog)))
            return true;
    return false;
}

} // namespace

// The two actions are kept as members because runStateChanged disables them during a run. A
// disabled action ignores its shortcut too, so the key cannot open the settings then either.
void MainForm::buildSettingsMenu()
{
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    m_settings = m_popupMenu1->addAction(tr("&Settings..."), this, &MainForm::settingsClick);
    m_settings->setObjectName(QStringLiteral("Settings"));
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addAction(m_settings); // the key works anywhere in the window
    m_checkConnection = m_popupMenu1->addAction(tr("Check Co&nnection"), this, &MainForm::checkConnectionClick);
    m_checkConnection->setObjectName(QStringLiteral("CheckConnection"));
}

void MainForm::settingsClick()
{
    if (settingsOrCheckOpen(this))
        return;
    auto* dialog = new SettingsDialog(m_services.dialogs, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The call of open returns at once, so the dialog has to live on the heap and delete itself
    // when closed.
    dialog->open();
}

// Picks the topmost selected entry, else the first of the list, else the source's first default
// ticker.
QString MainForm::tickerToCheck(const pelmora::SourceRow& source) const
{
    int row = -1;
    // The selection comes in no promised order, so the smallest row is searched for: rows 5, 2 and
    // 7 give 5, then 2, and 7 changes nothing.
    for (const QListWidgetItem* item : m_downloadChkList->selectedItems())
        if (const int at = m_downloadChkList->row(item); row < 0 || at < row)
            row = at;
    if (row < 0 && m_downloadChkList->count() > 0)
        row = 0;
    const QString ticker = row >= 0 ? m_downloadChkList->entryText(row).trimmed() : QString();
    // An entry of blanks only counts as no ticker. The source must have at least one default
    // ticker, since front is called without a test.
    return ticker.isEmpty() ? QLatin1String(source.defaultTickers.front()) : ticker;
}

void MainForm::checkConnectionClick()
{
    if (settingsOrCheckOpen(this))
        return;
    const pelmora::SourceRow* source = selectedSource();
    if (!source)
        return;
    if (!source->makeFetch) {
        showMessage(MessageIcon::Information,
                    tr("Downloading from %1 is not available in this version.").arg(m_cbSource->currentText()),
                    MessageButtons::Ok);
        return;
    }
    const SettingsStore store;
    // The addresses are read once, so the key test and the check itself work with the same
    // settings.
    const pelmora::ServiceAddresses services = store.readServices();
    if (const QString problem = store.keyMessage(*source, services); !problem.isEmpty()) {
        showMessage(MessageIcon::Warning, problem, MessageButtons::Ok);
        return;
    }
    // The check's download goes to a folder of its own in the private temporary folder.
    QString tempProblem;
    // An empty path means failure, with the cause in tempProblem.
    const QString tempDir = FileUtils::getTempDirectory(&tempProblem);
    if (tempDir.isEmpty()) {
        showMessage(MessageIcon::Warning,
                    tr("There is no private temporary folder to download into: none could be made "
                       "in \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(QDir::tempPath()), tempProblem),
                    MessageButtons::Ok);
        return;
    }
    // QTemporaryDir replaces the X's to get an unused name and removes the folder when it is
    // destroyed. It is held by pointer so that it can be handed to the dialog and outlive this
    // method.
    auto checkDir = std::make_unique<QTemporaryDir>(QDir(tempDir).filePath(QStringLiteral("check-XXXXXX")));
    if (!checkDir->isValid()) {
        showMessage(MessageIcon::Warning,
                    tr("No folder could be made in \"%1\".").arg(QDir::toNativeSeparators(tempDir)),
                    MessageButtons::Ok);
        return;
    }

    const QDate now = clockToday();
    // The check asks for a short span of 30 days: on 31 March it starts at 1 March.
    const QDate start = now.addDays(-30);
    pelmora::CheckRequest request;
    request.ticker = toAnsi(tickerToCheck(*source)).toStdString();
    request.fetch.mode = pelmora::OutputMode::Csv;
    request.fetch.today = {now.year(), now.month(), now.day()};
    request.fetch.pickerDate = {start.year(), start.month(), start.day()};
    request.fetch.tempDir = localPath(QDir(checkDir->path()).filePath(QString()));
    auto* dialog = new ConnectionCheckDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The request holds the folder's path only as text, so the folder's owner goes along with it;
    // otherwise the folder would be removed on return, while the check may still need it.
    dialog->check(*source, services, m_services.makeClient, request, std::move(checkDir));
}
