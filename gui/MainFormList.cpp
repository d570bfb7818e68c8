// The download list: typing, keys, the context menu, paste, drop and the change of source.
#include "MainForm.h"

#include "FileError.h"
#include "TickerOrder.h"
#include "TickerText.h"
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>

#include <algorithm>

void MainForm::refreshListCaption()
{
    m_lblSymList->setText(RunController::listCaptionFor(m_downloadChkList->count()));
    m_lblSymList->setToolTip(QString()); // the last run's summary is gone
}

void MainForm::addSymbol()
{
    if (m_run->isRunning())
        return; // Enter still reaches the ticker box, read-only during a run
    // The list takes no more tickers than one run fetches.
    const QString text = m_edSymbol->text();
    if (!text.isEmpty() && m_downloadChkList->count() < pelmora::MaxFetchedEntries)
        m_downloadChkList->addEntry(upperAsciiLetters(trimBlanks(text)));
    m_edSymbol->clear();
    refreshListCaption();
}

void MainForm::deleteSelectedSymbols()
{
    if (m_run->isRunning())
        return; // the Delete key still reaches the list, which stays for ticking entries
    for (int row = m_downloadChkList->count() - 1; row >= 0; --row) {
        if (m_downloadChkList->item(row)->isSelected())
            delete m_downloadChkList->takeItem(row);
    }
    refreshListCaption();
}

void MainForm::downloadChkListExit()
{
    m_downloadChkList->clearSelection();
}

void MainForm::downloadChkListMouseDown(Qt::MouseButtons buttons)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    m_paste->setEnabled(!m_run->isRunning() && buttons.testFlag(Qt::RightButton) && data && data->hasText());
}

void MainForm::setAllStates(pelmora::EntryState state)
{
    for (int row = m_downloadChkList->count() - 1; row >= 0; --row)
        m_downloadChkList->setState(row, state);
}

void MainForm::checkAllClick()
{
    setAllStates(pelmora::EntryState::Checked);
}

void MainForm::uncheckAllClick()
{
    setAllStates(pelmora::EntryState::Unchecked);
}

void MainForm::pasteClick()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText())
        return;

    // The clipboard's 8-bit text, line by line, as long as the list has room.
    const QStringList entries =
        pastedEntries(toAnsi(data->text()), qMax(0, pelmora::MaxFetchedEntries - m_downloadChkList->count()));
    for (const QString& entry : entries)
        m_downloadChkList->addEntry(entry);

    clipboard->clear();
    m_paste->setEnabled(false);
    refreshListCaption();
}

void MainForm::deleteAllClick()
{
    for (int row = m_downloadChkList->count() - 1; row >= 0; --row)
        delete m_downloadChkList->takeItem(row);
    refreshListCaption();
}

void MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        files.append(url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    dropFiles(files);
}

void MainForm::dropFiles(const QStringList& files)
{
    if (files.size() != 1)
        return;
    const QString& path = files.constFirst();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QStringList kept;
        try {
            kept = firstSortedLines(path, pelmora::MaxFetchedEntries);
        } catch (const FileError& error) {
            showError(error.message());
            return;
        }
        m_downloadChkList->replaceBySorted(kept);
    }
    while (m_downloadChkList->count() > pelmora::MaxFetchedEntries)
        delete m_downloadChkList->takeItem(m_downloadChkList->count() - 1);
    refreshListCaption();
}

void MainForm::saveShownList(int source)
{
    copyListToTickerList();
    if (pelmora::sourceAt(source) && !m_tickerList->isEmpty() && !m_shownListUnread)
        m_tickerList->saveToFile(tickerFileOf(source));
}

void MainForm::copyListToTickerList()
{
    m_tickerList->clear();
    for (int row = 0; row < m_downloadChkList->count(); ++row)
        m_tickerList->add(m_downloadChkList->entryText(row));
}

void MainForm::cbSourceChange()
{
    const int index = m_cbSource->currentIndex();
    if (index == m_lastSource || !m_tickerList)
        return;
    try {
        saveShownList(m_lastSource);
    } catch (const FileError& error) {
        // The shown list could not be kept: stay with its source so no edit is lost.
        m_cbSource->setCurrentIndex(m_lastSource);
        showError(error.message());
        return;
    }

    QString loadError;
    if (const pelmora::SourceRow* source = pelmora::sourceAt(index)) {
        m_tickerList->clear();
        m_shownListUnread = false;
        const QString file = tickerFileOf(index);
        if (QFileInfo::exists(file)) {
            try {
                m_tickerList->loadFromFile(file);
            } catch (const FileError& error) {
                // The new source is shown with an empty list, and whatever is added to it
                // is never saved over the file that could not be read whole.
                loadError = error.message() + tr("\nThat file is left as it is: the list shown is not written to it.");
                m_shownListUnread = true;
                m_tickerList->clear();
            }
        }
        showOptionsOf(*source);
        m_lastSource = index;
        m_saveToDir = dataDirOf(index);
        m_edFileName->setText(updateFileNameOf(index));
    }

    m_lblSaveToDir->setPath(m_saveToDir);
    m_downloadChkList->replaceBySorted(m_tickerList->entries());
    refreshListCaption();
    clearRunOutcomes(); // they were another list's
    if (!loadError.isEmpty())
        showError(loadError);
}
